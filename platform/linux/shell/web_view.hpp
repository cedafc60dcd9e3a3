#pragma once
// WebKitGTK pieces of the page host: one web context serving the `ulo` URI
// scheme from the embedded assets, and one web view per window with the `ipc`
// script message handler.

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "ulo/platform/linux/gtk_shell.hpp"

namespace ulo::platform {

// Owns the context; the asset source must outlive it.
WebKitWebContext* create_page_context(const PageAssetSource& assets);

struct PageViewOptions {
  std::string url;
  bool transparent = false;
  // Messages the page posts to `ipc`, as text; called on the main thread.
  std::function<void(const std::string&)> on_message;
  // The page's web process ended (crashed or killed): the view stays blank
  // until it is loaded again. Called on the main thread.
  std::function<void()> on_process_ended;
};

// A floating reference the caller adds to a container; it shows itself once
// its page has come. The options are kept
// alive by the view. A view created with `related` shares its web process:
// the pages are all ours, from our own assets, so one process serves them all
// instead of one each (about 40 MiB apiece).
GtkWidget* create_page_view(WebKitWebContext* context, WebKitWebView* related, PageViewOptions options);

void run_page_script(GtkWidget* view, const std::string& script);

}  // namespace ulo::platform
