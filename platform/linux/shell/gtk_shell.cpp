#include "ulo/platform/linux/gtk_shell.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <map>

#include "desktop_watch.hpp"
#include "drawn_shape.hpp"
#include "main_thread.hpp"
#include "page_release.hpp"
#include "pointer_drag.hpp"
#include "software_gl.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "ulo/platform/top_panel.hpp"
#include "web_view.hpp"
#include "window_styles.hpp"

namespace ulo::platform {
namespace {

std::unexpected<std::string> missing(std::string_view label) {
  return std::unexpected("no window labelled " + std::string(label));
}

std::unexpected<std::string> no_answer() { return std::unexpected(std::string("the main loop did not answer")); }

Rect scaled(const GdkRectangle& rect, int scale) {
  return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

Monitor to_monitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  GdkRectangle work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return {scaled(geometry, scale), scaled(work_area, scale), static_cast<double>(scale)};
}

// Keep-above, on every desktop, out of the task bar and pager, and never
// given the focus by the window manager.
void apply_floating(GtkWindow* window) {
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
}

guint32 server_time(GtkWidget* window) {
  GdkWindow* native = gtk_widget_get_window(window);
  return native != nullptr ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
}

class GtkShell final : public WindowShell, public PageHost {
 public:
  GtkShell(const std::vector<WindowDeclaration>& declarations, PageAssetSource assets)
      : assets_(std::move(assets)),
        loop_(g_main_loop_new(nullptr, FALSE)),
        release_delay_(page_release_delay_in_force()) {
    for (const auto& declaration : declarations) create_window(declaration);
    // A compositor started or stopped: the shaped windows are cut down or made whole.
    g_signal_connect(gdk_screen_get_default(), "composited-changed", G_CALLBACK(composited_changed), this);
    // The first web view starts WebKit (its processes, its GL set-up) and
    // costs seconds of a loaded machine: the pages load once start-up has
    // run, one per turn of the loop when it has nothing more urgent to do.
    pages_source_ = g_idle_add_full(G_PRIORITY_LOW, attach_next_page, this, nullptr);
  }

  ~GtkShell() override {
    g_signal_handlers_disconnect_by_data(gdk_screen_get_default(), this);
    if (pages_source_ != 0) g_source_remove(pages_source_);
    if (reload_source_ != 0) g_source_remove(reload_source_);
    for (auto& [label, window] : windows_) {
      // Destroying a shown window hides it: no release may be scheduled then.
      g_signal_handlers_disconnect_by_data(window.widget, &window);
      if (window.release_source != 0) g_source_remove(window.release_source);
      gtk_widget_destroy(window.widget);
    }
    if (context_ != nullptr) g_object_unref(context_);
    g_main_loop_unref(loop_);
  }

  void run() override {
    if (!quitting_) g_main_loop_run(loop_);
  }

  void quit() override {
    quitting_ = true;
    main_.post([this] { g_main_loop_quit(loop_); });
  }

  void run_on_main(std::function<void()> work) override { main_.post(std::move(work)); }

  void on_page_message(MessageHandler handler) override {
    main_.run([this, handler = std::move(handler)] { message_handler_ = handler; });
  }

  void on_focus_lost(FocusHandler handler) override {
    main_.run([this, handler = std::move(handler)] { focus_lost_handler_ = handler; });
  }

  bool has_window(std::string_view label) const override { return windows_.contains(label); }

  std::expected<void, std::string> show_window(std::string_view label) override {
    return act(label, [](GtkWidget* window) { gtk_widget_show(window); });
  }

  std::expected<void, std::string> hide_window(std::string_view label) override {
    return act(label, [](GtkWidget* window) { gtk_widget_hide(window); });
  }

  std::expected<void, std::string> focus_window(std::string_view label) override {
    return act(label, [](GtkWidget* window) { gtk_window_present_with_time(GTK_WINDOW(window), server_time(window)); });
  }

  bool is_visible(std::string_view label) const override {
    const auto* window = find(label);
    if (window == nullptr) return false;
    return main_.ask([widget = window->widget] { return gtk_widget_get_visible(widget) != FALSE; }).value_or(false);
  }

  bool has_focus() const override {
    return main_
        .ask([this] {
          for (const auto& [label, window] : windows_) {
            if (gtk_window_is_active(GTK_WINDOW(window.widget))) return true;
          }
          return false;
        })
        .value_or(false);
  }

  std::expected<Point, std::string> window_position(std::string_view label) const override {
    const auto* window = find(label);
    if (window == nullptr) return missing(label);
    return main_.ask([widget = window->widget] { return position_of(widget); }).value_or(no_answer());
  }

  std::expected<Size, std::string> window_outer_size(std::string_view label) const override {
    const auto* window = find(label);
    if (window == nullptr) return missing(label);
    return main_.ask([widget = window->widget] { return outer_size_of(widget); }).value_or(no_answer());
  }

  std::expected<void, std::string> set_window_position(std::string_view label, Point position) override {
    return act(label, [position](GtkWidget* window) {
      const int scale = gtk_widget_get_scale_factor(window);
      gtk_window_move(GTK_WINDOW(window), position.x / scale, position.y / scale);
    });
  }

  std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const override {
    const auto* window = find(label);
    if (window == nullptr) return missing(label);
    return main_
        .ask([widget = window->widget]() -> std::expected<std::optional<Monitor>, std::string> {
          const auto position = position_of(widget);
          const auto size = outer_size_of(widget);
          const Point centre{position->x + size->width / 2, position->y + size->height / 2};
          for (const auto& monitor : all_monitors()) {
            if (monitor.frame.contains(centre)) return monitor;
          }
          return std::nullopt;
        })
        .value_or(no_answer());
  }

  std::expected<std::vector<Monitor>, std::string> monitors() const override {
    return main_.ask([] { return std::expected<std::vector<Monitor>, std::string>(all_monitors()); })
        .value_or(no_answer());
  }

  std::expected<std::optional<Point>, std::string> pointer_position() const override {
    return main_
        .ask([]() -> std::expected<std::optional<Point>, std::string> {
          GdkDisplay* display = gdk_display_get_default();
          GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
          if (pointer == nullptr) return std::nullopt;
          int x = 0;
          int y = 0;
          gdk_device_get_position(pointer, nullptr, &x, &y);
          GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
          const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
          return Point{x * scale, y * scale};
        })
        .value_or(no_answer());
  }

  std::optional<NotchMetrics> notch_metrics(const Monitor& monitor) const override {
    return top_panel_metrics(monitor);
  }

  std::expected<void, std::string> configure_floating_panel(std::string_view label) override {
    return act(label, [](GtkWidget* window) { apply_floating(GTK_WINDOW(window)); });
  }

  std::expected<void, std::string> order_front(std::string_view label) override {
    return act(label, [](GtkWidget* window) {
      gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
      if (GdkWindow* native = gtk_widget_get_window(window)) gdk_window_raise(native);
    });
  }

  // An empty input shape lets every pointer event through to the windows below.
  std::expected<void, std::string> set_interactive(std::string_view label, bool interactive) override {
    return act(label, [interactive](GtkWidget* window) {
      if (interactive) return gtk_widget_input_shape_combine_region(window, nullptr);
      cairo_region_t* nothing = cairo_region_create();
      gtk_widget_input_shape_combine_region(window, nothing);
      cairo_region_destroy(nothing);
    });
  }

  std::expected<void, std::string> set_drawn_parts(std::string_view label, std::vector<DrawnPart> parts) override {
    auto found = windows_.find(label);
    if (found == windows_.end()) return missing(label);
    main_.run([window = &found->second, parts = std::move(parts)]() mutable {
      if (!window->shaped_by_page) return;
      window->drawn_parts = std::move(parts);
      apply_drawn_shape(window->widget, window->drawn_parts);
    });
    return {};
  }

  // The window manager moves the windows it manages; the shell moves the
  // others (the floating panels) itself.
  std::expected<void, std::string> start_drag(std::string_view label) override {
    return act(label, [](GtkWidget* window) {
      if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP) {
        return follow_pointer_until_release(window);
      }
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
      int x = 0;
      int y = 0;
      if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, server_time(window));
    });
  }

  std::expected<void, std::string> run_script(std::string_view label, std::string script) override {
    const auto* window = find(label);
    if (window == nullptr) return missing(label);
    // A page not loaded yet has nothing to receive.
    main_.run([window, script = std::move(script)] {
      if (window->view != nullptr) run_page_script(window->view, script);
    });
    return {};
  }

  std::expected<void, std::string> watch_desktop_changes(std::function<void()> changed) override {
    main_.run([changed = std::move(changed)] { watch_current_desktop(changed); });
    return {};
  }

 private:
  struct Window {
    std::string label;
    GtkWidget* widget = nullptr;
    std::string url;
    bool transparent = false;
    bool shaped_by_page = false;
    // What its page last said it draws; main thread only.
    std::vector<DrawnPart> drawn_parts;
    bool releases_page = false;
    // Whether the window should have its page: from the start, until it is
    // released, and again once the window is shown. Main thread only.
    bool page_wanted = true;
    guint release_source = 0;
    // Created after start-up (see attach_next_page) or when a window whose
    // page was released is shown; only touched on the main thread.
    GtkWidget* view = nullptr;
    GtkShell* shell = nullptr;
  };

  static std::expected<Point, std::string> position_of(GtkWidget* widget) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    const int scale = gtk_widget_get_scale_factor(widget);
    return Point{x * scale, y * scale};
  }

  static std::expected<Size, std::string> outer_size_of(GtkWidget* widget) {
    const int scale = gtk_widget_get_scale_factor(widget);
    GdkWindow* native = gtk_widget_get_window(widget);
    if (native != nullptr && gtk_widget_get_visible(widget)) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(native, &frame);
      return Size{frame.width * scale, frame.height * scale};
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    return Size{width * scale, height * scale};
  }

  static std::vector<Monitor> all_monitors() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    std::vector<Monitor> found;
    if (primary != nullptr) found.push_back(to_monitor(primary));
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, index);
      if (monitor != primary) found.push_back(to_monitor(monitor));
    }
    return found;
  }

  const Window* find(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : &found->second;
  }

  template <typename F>
  std::expected<void, std::string> act(std::string_view label, F change) {
    const auto* window = find(label);
    if (window == nullptr) return missing(label);
    main_.run([widget = window->widget, change] { change(widget); });
    return {};
  }

  void create_window(const WindowDeclaration& declaration) {
    const WindowStyle style = window_style(declaration.label);
    // A floating panel is not managed by the window manager (override
    // redirect): no frame that would catch the clicks its empty input shape
    // lets through, never focused, on every desktop, out of every task list.
    GtkWidget* widget = gtk_window_new(style.floating ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    auto* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, declaration.title.c_str());
    gtk_window_set_default_size(window, declaration.width, declaration.height);
    gtk_window_set_resizable(window, style.resizable);
    gtk_window_set_decorated(window, style.decorated);
    gtk_window_set_role(window, declaration.label.c_str());
    if (style.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (style.min_width > 0) {
      GdkGeometry hints{};
      hints.min_width = style.min_width;
      hints.min_height = style.min_height;
      gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (!style.resizable) gtk_widget_set_size_request(widget, declaration.width, declaration.height);
    if (style.transparent) make_transparent(widget);
    if (style.keep_above) gtk_window_set_keep_above(window, TRUE);
    if (style.skip_taskbar) {
      gtk_window_set_skip_taskbar_hint(window, TRUE);
      gtk_window_set_skip_pager_hint(window, TRUE);
    }
    if (style.floating) apply_floating(window);
    // Closing a window hides it: every window lives as long as the application.
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);

    Window& entry = windows_[declaration.label];
    entry.label = declaration.label;
    entry.widget = widget;
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(focus_out), &entry);
    entry.url = page_url(declaration);
    entry.transparent = style.transparent;
    entry.shaped_by_page = style.shaped_by_page;
    entry.releases_page = style.releases_page;
    entry.shell = this;
    // Before GTK's own handler maps the window: a page built anew is mapped with it.
    g_signal_connect(widget, "show", G_CALLBACK(window_shown), &entry);
    g_signal_connect(widget, "hide", G_CALLBACK(window_hidden), &entry);
    // The X window exists from the start, so it can be found and placed
    // before it is first shown.
    gtk_widget_realize(widget);
    if (entry.shaped_by_page) apply_drawn_shape(widget, entry.drawn_parts);
  }

  // Windows on screen first (the first window, the warmed overlay), so the
  // user waits the least for what they see.
  Window* next_window_without_page() {
    Window* hidden = nullptr;
    for (auto& [label, window] : windows_) {
      if (window.view != nullptr || !window.page_wanted) continue;
      if (gtk_widget_get_visible(window.widget)) return &window;
      if (hidden == nullptr) hidden = &window;
    }
    return hidden;
  }

  static gboolean attach_next_page(gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    Window* window = shell->next_window_without_page();
    if (window == nullptr) {
      shell->pages_source_ = 0;
      return G_SOURCE_REMOVE;
    }
    shell->attach_page(*window);
    // Loaded ahead for a window not shown yet: it is released like a closed one.
    if (!gtk_widget_get_visible(window->widget)) shell->release_page_later(*window);
    return G_SOURCE_CONTINUE;
  }

  // The page's view, in the web process of the views already loaded. The
  // page asks the back end for what it shows once it runs, so a page built
  // anew needs nothing but its URL.
  void attach_page(Window& window) {
    if (context_ == nullptr) context_ = create_page_context(assets_);
    window.view = create_page_view(context_, first_view(),
                                   {.url = window.url,
                                    .transparent = window.transparent,
                                    .on_message = [this, label = window.label](const std::string& text) {
                                      if (message_handler_) message_handler_(label, text);
                                    },
                                    .on_process_ended = [this] { reload_pages_later(); }});
    gtk_container_add(GTK_CONTAINER(window.widget), window.view);
  }

  static void window_shown(GtkWidget*, gpointer data) {
    auto& window = *static_cast<Window*>(data);
    if (window.release_source != 0) {
      g_source_remove(window.release_source);
      window.release_source = 0;
    }
    if (window.page_wanted) return;
    window.page_wanted = true;
    window.shell->attach_page(window);
    log::info(log_targets::shell, "page built again", {{"window", window.label}});
  }

  static void window_hidden(GtkWidget*, gpointer data) {
    auto& window = *static_cast<Window*>(data);
    window.shell->release_page_later(window);
  }

  void release_page_later(Window& window) {
    if (!window.releases_page || window.release_source != 0) return;
    window.release_source = g_timeout_add(static_cast<guint>(release_delay_.count()), release_page, &window);
  }

  // The view goes with the page's document and its scripts; the web process
  // stays as long as another view (the overlay's) is in it.
  static gboolean release_page(gpointer data) {
    auto& window = *static_cast<Window*>(data);
    window.release_source = 0;
    window.page_wanted = false;
    if (window.view == nullptr) return G_SOURCE_REMOVE;
    gtk_widget_destroy(window.view);
    window.view = nullptr;
    log::info(log_targets::shell, "page released", {{"window", window.label}});
    return G_SOURCE_REMOVE;
  }

  // Every view was in the ended web process: reloading each would give each
  // a process of its own, so the views are made anew, again sharing one. Not
  // from within the view's own signal, which destroying it would cut short.
  void reload_pages_later() {
    if (reload_source_ == 0) reload_source_ = g_idle_add(reload_pages, this);
  }

  static gboolean reload_pages(gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    shell->reload_source_ = 0;
    for (auto& [label, window] : shell->windows_) {
      if (window.view == nullptr) continue;
      gtk_widget_destroy(window.view);
      window.view = nullptr;
    }
    if (shell->pages_source_ == 0) {
      shell->pages_source_ = g_idle_add_full(G_PRIORITY_LOW, attach_next_page, shell, nullptr);
    }
    return G_SOURCE_REMOVE;
  }

  // The view the others are related to, so they share its web process.
  WebKitWebView* first_view() const {
    for (const auto& [label, window] : windows_) {
      if (window.view != nullptr) return WEBKIT_WEB_VIEW(window.view);
    }
    return nullptr;
  }

  static void make_transparent(GtkWidget* widget) {
    GdkScreen* screen = gtk_widget_get_screen(widget);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(widget, rgba);
    gtk_widget_set_app_paintable(widget, TRUE);
  }

  static void composited_changed(GdkScreen*, gpointer data) {
    for (auto& [label, window] : static_cast<GtkShell*>(data)->windows_) {
      if (window.shaped_by_page) apply_drawn_shape(window.widget, window.drawn_parts);
    }
  }

  static gboolean focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    const auto* window = static_cast<Window*>(data);
    if (window->shell->focus_lost_handler_) window->shell->focus_lost_handler_(window->label);
    return FALSE;
  }

  PageAssetSource assets_;
  GMainLoop* loop_;
  WebKitWebContext* context_ = nullptr;
  guint pages_source_ = 0;
  guint reload_source_ = 0;
  std::chrono::milliseconds release_delay_;
  MainThread main_;
  std::atomic<bool> quitting_ = false;
  std::map<std::string, Window, std::less<>> windows_;
  MessageHandler message_handler_;
  FocusHandler focus_lost_handler_;
};

}  // namespace

std::string page_url(const WindowDeclaration& window) {
  return "ulo://app" + window.page + "?window=" + window.label;
}

std::expected<DesktopShell, std::string> make_gtk_shell(const std::vector<WindowDeclaration>& windows,
                                                        PageAssetSource assets) {
  // The shell speaks X11 (input shapes, desktop properties); under Wayland it
  // runs through XWayland.
  gdk_set_allowed_backends("x11");
  // Our pages are light: the shared-memory renderer draws them as well and
  // keeps about 55 MB less in the web processes. The user's choice wins.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  if (!init_gtk_keeping_software_gl_out()) return std::unexpected(std::string("cannot open the X display"));
  auto shell = std::make_unique<GtkShell>(windows, std::move(assets));
  auto* pages = shell.get();
  return DesktopShell{std::move(shell), pages};
}

}  // namespace ulo::platform
