/*
 * Serves the application's pages under the `ulo` scheme and builds the WebKit views that show
 * them. The context answers page requests through serve_asset, while the signal handlers connected
 * in create_page_view keep a view on those pages, trim its context menu and reveal it. Strings
 * from the page reach the application through the `ipc` handler, and scripts go the other way
 * through run_page_script. One heap copy of the options backs the message and termination
 * handlers, and is freed with the message handler's connection.
 */
#include "web_view.hpp"

#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "ulo/platform/opener.hpp"

namespace ulo::platform {
namespace {

constexpr std::string_view page_origin = "ulo://app/";

// A null URI, as from a view that has loaded nothing, counts as not ours.
bool is_own_page(const char* uri) { return uri != nullptr && std::string_view(uri).starts_with(page_origin); }

// `text/html; charset=utf-8` gives `text/html`. Without a semicolon find returns npos, and substr
// then keeps the whole string.
std::string mime_type(const std::string& content_type) { return content_type.substr(0, content_type.find(';')); }

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  // This is the address given to create_page_context, read again at each request, which is why the
  // source has to outlive the context.
  const auto& assets = *static_cast<const PageAssetSource*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // The source is asked only for URIs under the page origin; another host in the `ulo` scheme ends
  // in the same not-found error as a missing asset.
  const auto asset = is_own_page(uri) && path != nullptr ? assets(path) : std::nullopt;
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page at %s", uri == nullptr ? "" : uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The body is static: the stream borrows it.
  GInputStream* stream = g_memory_input_stream_new_from_data(asset->body.data(),
                                                             static_cast<gssize>(asset->body.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(asset->body.size()),
                                   mime_type(asset->content_type).c_str());
  // The request holds its own reference to the stream, so only the local one is dropped here.
  g_object_unref(stream);
}

// Pages never navigate away from the embedded assets; web links open in the
// user's browser instead.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // A response decision is of another type than the navigation decision cast below, so it has to
  // leave first. FALSE hands it to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only a navigation inside the view may go on. A request for a new window falls through even for
  // one of our own pages, and is then ignored because `ulo:` is not among the link schemes below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) return FALSE;
  const std::string_view text = uri == nullptr ? "" : uri;
  if (text.starts_with("https://") || text.starts_with("http://") || text.starts_with("mailto:")) {
    if (auto opened = open_url(std::string(text)); !opened) {
      log::warn(log_targets::shell, "could not open link", {{"url", text}, {"error", opened.error()}});
    }
  }
  // Reached whether or not a link was opened, so a `file:` address or a failed open_url leaves the
  // view where it is. TRUE tells WebKit that the decision has been made.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A list of what is kept: an action not named here, such as reload or go back, is taken out of the
// menu.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return true;
    default:
      return false;
  }
}

// The pages draw their own controls: a right click shows nothing, except in a
// text field, where it offers what a text field needs (cut, copy, paste…).
gboolean editing_context_menu_only(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                   gpointer) {
  // TRUE suppresses the menu altogether; the FALSE at the end lets the trimmed one appear.
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  // Removing an item changes the menu's own list, so the loop walks a copy. The copy is shallow:
  // g_list_free releases its nodes and leaves the items to the menu.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* each = items; each != nullptr; each = each->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(each->data);
    if (!webkit_context_menu_item_is_separator(item) &&
        !is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return FALSE;
}

void report_termination(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  log::warn(log_targets::shell, "web process ended",
            {{"reason", reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                        : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                                                                             : "ended"},
             {"url", webkit_web_view_get_uri(view) == nullptr ? "" : webkit_web_view_get_uri(view)}});
  // Called without a check, like on_message: both callbacks must be set, as an empty std::function
  // throws when called.
  static_cast<PageViewOptions*>(data)->on_process_ended();
}

void message_received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* options = static_cast<PageViewOptions*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) {
    log::warn(log_targets::shell, "page message dropped: not a string");
    return;
  }
  // The text is a new allocation that g_free releases below. on_message gets a temporary
  // std::string built from it, so a receiver that needs the text after the call has to copy it.
  gchar* text = jsc_value_to_string(value);
  options->on_message(text);
  g_free(text);
}

// Runs when the message handler's closure is destroyed, which happens at the latest with the
// content manager. The termination handler uses the same pointer but must not free it as well.
void delete_options(gpointer data, GClosure*) { delete static_cast<PageViewOptions*>(data); }

// Mapping a view makes the app wait (up to half a second) for the web
// process to draw it, while that process may be waiting for the app to serve
// the page from the `ulo` scheme: the view is shown once its page has come.
void show_once_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // FINISHED also follows a load that failed before it was committed, so such a view does not stay
  // hidden.
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
  // Disconnecting makes this happen once: a later load must not show a view that has been hidden
  // since. The null has to match the data given at connection, or the handler is not found.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(show_once_loaded), nullptr);
  gtk_widget_show(GTK_WIDGET(view));
}

}  // namespace

WebKitWebContext* create_page_context(const PageAssetSource& assets) {
  WebKitWebContext* context = webkit_web_context_new();
  // The cast only fits the callback's untyped pointer; serve_asset reads the source back as const.
  webkit_web_context_register_uri_scheme(context, "ulo", serve_asset, const_cast<PageAssetSource*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marks the scheme as secure, so WebKit does not treat the pages as insecure content; the next
  // call lets the scheme take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, "ulo");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ulo");
  return context;
}

GtkWidget* create_page_view(WebKitWebContext* context, WebKitWebView* related, PageViewOptions options) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* kept = new PageViewOptions(std::move(options));
  // Connected before the handler is registered, so that no message can arrive unheard. The detail
  // after `::` must be the name registered below.
  g_signal_connect_data(content, "script-message-received::ipc", G_CALLBACK(message_received), kept, delete_options,
                        GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "ipc");
  // A related view takes its context from the view it is related to. Each view
  // keeps its own content manager, so a message tells which window sent it.
  auto* view = GTK_WIDGET(related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                            "user-content-manager", content, nullptr)
                                             : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                            "user-content-manager", content, nullptr));
  // The view holds its own reference to the content manager, which from here on lives as long as
  // the view needs it.
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // `options` has been moved from, so its values are read through `kept` from here on.
  if (kept->transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(editing_context_menu_only), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(report_termination), kept);
  g_signal_connect(view, "load-changed", G_CALLBACK(show_once_loaded), nullptr);
  // Loading comes last, so that the handlers above already see the first navigation and its load
  // events.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), kept->url.c_str());
  return view;
}

// Runs the script in the page and forgets it: no callback is given, so neither a result nor a
// script error comes back. A view that shows no page of ours drops the script silently.
void run_page_script(GtkWidget* view, const std::string& script) {
  // Only our own pages ever receive the back end's replies and events.
  if (!is_own_page(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view)))) return;
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace ulo::platform
