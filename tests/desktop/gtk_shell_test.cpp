// The GTK window shell on a private X display, checked from the X server's
// side: floating panels that never take the focus, click-through, geometry,
// desktop switches, the page transport through a real web view, and the
// editing menu a right click offers in its text fields only.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "ulo/platform/linux/gtk_shell.hpp"
#include "x_display.hpp"

namespace ulo::platform {
namespace {

// Every page posts a call at load, and echoes each reply back as a call.
constexpr std::string_view test_page = R"html(<!doctype html><html><body style="background:transparent">
<script>
window.__uloIpcReply = (id, status, body) =>
  window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({id: id + 1, command: 'echo', args: {status, body}}));
window.webkit.messageHandlers.ipc.postMessage(JSON.stringify({id: 1, command: 'ping', args: {}}));
</script></body></html>)html";

// A text field on the left, plain text on the right.
constexpr std::string_view form_page = R"html(<!doctype html><html><body style="margin:0">
<textarea style="position:absolute;left:0;top:0;width:300px;height:300px"></textarea>
<p style="position:absolute;left:400px;top:150px">Du texte qui ne se modifie pas.</p>
</body></html>)html";

std::optional<PageAssetData> test_assets(std::string_view path) {
  if (path == "/overlay.html" || path == "/index.html") return PageAssetData{"text/html", test_page};
  if (path == "/onboarding.html") return PageAssetData{"text/html", form_page};
  return std::nullopt;
}

// The web view inside one of the shell's windows, found by the window's role.
WebKitWebView* web_view_in(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* each = children; each != nullptr && found == nullptr; each = each->next) {
    found = web_view_in(GTK_WIDGET(each->data));
  }
  g_list_free(children);
  return found;
}

WebKitWebView* web_view_of(std::string_view role) {
  GList* toplevels = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* each = toplevels; each != nullptr && found == nullptr; each = each->next) {
    const char* window_role = gtk_window_get_role(GTK_WINDOW(each->data));
    if (window_role != nullptr && role == window_role) found = web_view_in(GTK_WIDGET(each->data));
  }
  g_list_free(toplevels);
  return found;
}

// Runs the GTK loop until `done` or the time is up.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void spin_for(std::chrono::milliseconds time) {
  spin_until([] { return false; }, time);
}

class Desktop {
 public:
  explicit Desktop(Display* x) : x_(x) {}

  ::Window find_role(std::string_view role) const { return find_role(DefaultRootWindow(x_), role); }

  bool viewable(::Window window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_, window, &attributes) && attributes.map_state == IsViewable;
  }

  bool override_redirect(::Window window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_, window, &attributes) && attributes.override_redirect;
  }

  // Where the X server has the window, whatever the toolkit believes.
  Point origin(::Window window) const {
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  ::Window active() const {
    const auto values = property(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW");
    return values.empty() ? 0 : static_cast<::Window>(values[0]);
  }

  void click(int x, int y) const {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
  }

  void press_at(int x, int y) const {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XSync(x_, False);
  }

  void move_to(int x, int y) const {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XSync(x_, False);
  }

  void right_click(int x, int y) const {
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(x_, 3, True, CurrentTime);
    XTestFakeButtonEvent(x_, 3, False, CurrentTime);
    XSync(x_, False);
  }
  void release() const {
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
  }

  void switch_desktop(long number) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(x_);
    event.xclient.message_type = XInternAtom(x_, "_NET_CURRENT_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = number;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x_, False);
  }

 private:
  std::vector<long> property(::Window window, const char* name) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 64, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      if (format == 32) values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
      XFree(data);
    }
    return values;
  }

  ::Window find_role(::Window window, std::string_view role) const {
    XTextProperty text;
    if (XGetTextProperty(x_, window, &text, XInternAtom(x_, "WM_WINDOW_ROLE", False)) && text.value != nullptr) {
      const bool match = role == reinterpret_cast<const char*>(text.value);
      XFree(text.value);
      if (match) return window;
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree(x_, window, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && found == 0; ++i) found = find_role(children[i], role);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  Display* x_;
};

class GtkShellTest : public ::testing::Test {
 public:
  static inline WindowShell* shell = nullptr;
  static inline PageHost* pages = nullptr;
  static inline Display* x = nullptr;
  static inline ulo::test::XDisplay* display = nullptr;

 protected:
  Desktop desktop{x};
};

// A plain window under the overlay that counts the button presses it receives
// (one click may arrive as more than one press event).
struct WindowBelow {
  WindowBelow() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1920, 1080);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(window, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                       ++*static_cast<int*>(data);
                       return FALSE;
                     }),
                     &clicks);
    gtk_widget_show(window);
    gtk_window_present(GTK_WINDOW(window));
  }
  ~WindowBelow() { gtk_widget_destroy(window); }
  ::Window xid() const { return GDK_WINDOW_XID(gtk_widget_get_window(window)); }

  GtkWidget* window;
  int clicks = 0;
};

// This display has no compositor: the overlay shows only what its page draws,
// here its whole window, as the tests that click on it need.
void draw_whole_overlay(WindowShell& shell) {
  ASSERT_TRUE(shell.set_drawn_parts("overlay", {{{0, 0, 480, 220}, 0}}));
}

TEST_F(GtkShellTest, OverlayFloatsAboveWithoutTakingTheFocusAndLetsClicksThroughWhileIdle) {
  draw_whole_overlay(*shell);
  WindowBelow below;
  ASSERT_TRUE(spin_until([&] { return desktop.active() == below.xid(); })) << "the window below never got the focus";

  ASSERT_TRUE(shell->configure_floating_panel("overlay"));
  ASSERT_TRUE(shell->set_window_position("overlay", {720, 0}));
  ASSERT_TRUE(shell->show_window("overlay"));
  ASSERT_TRUE(shell->order_front("overlay"));
  ASSERT_TRUE(shell->set_interactive("overlay", false));
  const ::Window overlay = desktop.find_role("overlay");
  ASSERT_NE(overlay, 0u);
  ASSERT_TRUE(spin_until([&] { return desktop.viewable(overlay); }));
  spin_for(std::chrono::milliseconds(300));

  // Not managed by the window manager: above the others where it is raised,
  // on every desktop, in no task list, never focused.
  EXPECT_TRUE(desktop.override_redirect(overlay));
  EXPECT_EQ(desktop.active(), below.xid());
  EXPECT_FALSE(shell->has_focus());
  EXPECT_EQ(shell->window_position("overlay").value(), (Point{720, 0}));
  EXPECT_EQ(shell->window_outer_size("overlay").value(), (Size{480, 220}));

  // Idle: a click on the overlay reaches the window below.
  desktop.click(960, 100);
  EXPECT_TRUE(spin_until([&] { return below.clicks > 0; }, std::chrono::seconds(3)));
  spin_for(std::chrono::milliseconds(300));
  // Interactive: the overlay takes it, and still not the focus.
  ASSERT_TRUE(shell->set_interactive("overlay", true));
  // The toolkit's connection queues the new shape: it must reach the X server
  // before the click sent on ours.
  gdk_display_sync(gdk_display_get_default());
  below.clicks = 0;
  desktop.click(960, 100);
  spin_for(std::chrono::milliseconds(800));
  EXPECT_EQ(below.clicks, 0);
  EXPECT_EQ(desktop.active(), below.xid());
  // Outside the overlay, clicks reach the window below as always.
  desktop.click(100, 600);
  EXPECT_TRUE(spin_until([&] { return below.clicks > 0; }, std::chrono::seconds(3)));
  ASSERT_TRUE(shell->hide_window("overlay"));
}

// The window manager ignores move requests for the overlay, which it does not
// manage: its drag handle must move it all the same.
TEST_F(GtkShellTest, OverlayFollowsThePointerWhileItsDragHandleIsHeld) {
  draw_whole_overlay(*shell);
  ASSERT_TRUE(shell->set_window_position("overlay", {700, 40}));
  ASSERT_TRUE(shell->show_window("overlay"));
  ASSERT_TRUE(shell->set_interactive("overlay", true));
  const ::Window overlay = desktop.find_role("overlay");
  ASSERT_TRUE(spin_until([&] { return desktop.viewable(overlay); }));

  desktop.press_at(760, 80);
  spin_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(shell->start_drag("overlay"));
  // Several steps, as a hand moves it; the window follows each of them.
  desktop.move_to(800, 150);
  EXPECT_TRUE(spin_until([&] { return shell->window_position("overlay").value() == Point{740, 110}; },
                         std::chrono::seconds(3)));
  desktop.move_to(560, 420);
  EXPECT_TRUE(spin_until([&] { return shell->window_position("overlay").value() == Point{500, 380}; },
                         std::chrono::seconds(3)));
  desktop.release();
  spin_for(std::chrono::milliseconds(100));
  EXPECT_EQ(desktop.origin(overlay), (Point{500, 380}));

  // Released: a later press and move elsewhere leave it where it was dropped.
  desktop.press_at(200, 700);
  desktop.move_to(300, 800);
  desktop.release();
  spin_for(std::chrono::milliseconds(100));
  EXPECT_EQ(desktop.origin(overlay), (Point{500, 380}));

  // A drag asked for once the button is already up (a quick click) moves nothing.
  ASSERT_TRUE(shell->start_drag("overlay"));
  desktop.move_to(500, 500);
  EXPECT_EQ(desktop.origin(overlay), (Point{500, 380}));
  ASSERT_TRUE(shell->hide_window("overlay"));
}

// The overlay's bounding shape as the X server has it: its rectangles.
std::vector<XRectangle> bounding_shape(Display* x, ::Window window) {
  int count = 0;
  int ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(x, window, ShapeBounding, &count, &ordering);
  std::vector<XRectangle> found(rectangles, rectangles + count);
  if (rectangles != nullptr) XFree(rectangles);
  return found;
}

XRectangle extents_of(const std::vector<XRectangle>& rectangles) {
  if (rectangles.empty()) return {};
  int left = rectangles[0].x, top = rectangles[0].y, right = left, bottom = top;
  for (const auto& each : rectangles) {
    left = std::min<int>(left, each.x);
    top = std::min<int>(top, each.y);
    right = std::max<int>(right, each.x + each.width);
    bottom = std::max<int>(bottom, each.y + each.height);
  }
  return {static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(right - left),
          static_cast<unsigned short>(bottom - top)};
}

bool same(const XRectangle& a, const XRectangle& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Without a compositor the overlay's clear pixels would show black: the
// window shows only the parts its page draws, and is whole while a
// compositor runs.
TEST_F(GtkShellTest, OverlayShowsOnlyWhatItsPageDrawsUntilACompositorRuns) {
  const ::Window overlay = desktop.find_role("overlay");
  ASSERT_NE(overlay, 0u);
  // As the drag test left it: whole, moved, interactive.
  ASSERT_TRUE(shell->show_window("overlay"));
  ASSERT_TRUE(spin_until([&] { return desktop.viewable(overlay); }));

  // A pill 52×9 with round ends and a square badge.
  ASSERT_TRUE(shell->set_drawn_parts("overlay", {{{214, 203, 52, 9}, 4}, {{220, 180, 40, 16}, 0}}));
  gdk_display_sync(gdk_display_get_default());
  ASSERT_TRUE(spin_until([&] { return same(extents_of(bounding_shape(x, overlay)), {214, 180, 52, 32}); }));
  const auto rows = bounding_shape(x, overlay);
  const auto row_at = [&](int y) {
    for (const auto& each : rows) {
      if (y >= each.y && y < each.y + each.height) return each;
    }
    return XRectangle{};
  };
  EXPECT_GT(row_at(203).x, 214) << "the pill's top row is square";
  EXPECT_EQ(row_at(207).x, 214);
  EXPECT_EQ(row_at(207).width, 52);
  EXPECT_EQ(row_at(185).x, 220);
  EXPECT_EQ(row_at(185).width, 40);
  EXPECT_EQ(row_at(100).width, 0) << "the clear area above the pill is part of the window";

  // A compositor starts: the whole window, shadows and all, blended by it.
  const pid_t compositor = display->spawn({"xcompmgr"});
  EXPECT_TRUE(spin_until([&] { return same(extents_of(bounding_shape(x, overlay)), {0, 0, 480, 220}); }))
      << "still shaped while a compositor runs";
  EXPECT_EQ(bounding_shape(x, overlay).size(), 1u);
  // It stops: the parts again.
  display->stop(compositor);
  EXPECT_TRUE(spin_until([&] { return same(extents_of(bounding_shape(x, overlay)), {214, 180, 52, 32}); }))
      << "whole again without a compositor";

  ASSERT_TRUE(shell->hide_window("overlay"));
}

// A shape that only shrinks (the listening pill back to the idle one, as a
// dictation ends) paints nothing new; it must reach the X server all the
// same, each time the overlay comes back, moved (dragged) or not.
TEST_F(GtkShellTest, OverlayShapeThatOnlyShrinksReachesTheServer) {
  const ::Window overlay = desktop.find_role("overlay");
  ASSERT_NE(overlay, 0u);
  for (int shown = 0; shown < 3; ++shown) {
    draw_whole_overlay(*shell);
    ASSERT_TRUE(shell->set_window_position("overlay", {700 - 100 * shown, 40}));
    ASSERT_TRUE(shell->show_window("overlay"));
    ASSERT_TRUE(shell->set_interactive("overlay", true));
    ASSERT_TRUE(spin_until([&] { return desktop.viewable(overlay); }));
    // Shown and painted for a while (listening), then back to idle.
    spin_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(shell->set_interactive("overlay", false));
    ASSERT_TRUE(shell->set_drawn_parts("overlay", {{{214, 203, 52, 9}, 4}}));
    EXPECT_TRUE(spin_until([&] { return same(extents_of(bounding_shape(x, overlay)), {214, 203, 52, 9}); },
                           std::chrono::seconds(3)))
        << "shown " << shown + 1 << " times, the window keeps its larger shape";
    ASSERT_TRUE(shell->hide_window("overlay"));
    ASSERT_TRUE(spin_until([&] { return !desktop.viewable(overlay); }));
  }
}

TEST_F(GtkShellTest, MonitorsPointerAndTopPanel) {
  const auto monitors = shell->monitors().value();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].frame, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(monitors[0].scale, 1.0);
  const auto metrics = shell->notch_metrics(monitors[0]).value();
  EXPECT_EQ(metrics.width, 200);
  EXPECT_EQ(metrics.height, monitors[0].work_area.y > 0 ? monitors[0].work_area.y : 24);
  EXPECT_FALSE(metrics.has_notch);

  XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, 300, 400);
  XSync(x, False);
  EXPECT_EQ(shell->pointer_position().value(), (Point{300, 400}));
  EXPECT_FALSE(shell->window_position("nope").has_value());
  EXPECT_FALSE(shell->show_window("nope").has_value());
}

TEST_F(GtkShellTest, DesktopSwitchesAreReported) {
  int switches = 0;
  ASSERT_TRUE(shell->watch_desktop_changes([&] { ++switches; }));
  spin_for(std::chrono::milliseconds(100));
  desktop.switch_desktop(1);
  EXPECT_TRUE(spin_until([&] { return switches >= 1; }, std::chrono::seconds(3)));
  desktop.switch_desktop(0);
  EXPECT_TRUE(spin_until([&] { return switches >= 2; }, std::chrono::seconds(3)));
}

TEST_F(GtkShellTest, PagesCallTheBackEndAndReceiveReplies) {
  std::vector<std::string> messages;
  pages->on_page_message([&](const std::string& label, const std::string& text) {
    if (label != "settings") return;
    messages.push_back(text);
    if (text.find("\"ping\"") != std::string::npos) {
      (void)shell->run_script(label, "window.__uloIpcReply(1, 200, \"pong\");");
    }
  });
  // The page may have loaded already; a reload makes it call again.
  ASSERT_TRUE(shell->run_script("settings", "location.reload();"));
  const std::string echo = R"({"id":2,"command":"echo","args":{"status":200,"body":"pong"}})";
  ASSERT_TRUE(spin_until([&] { return std::find(messages.begin(), messages.end(), echo) != messages.end(); },
                         std::chrono::seconds(30)));
  EXPECT_EQ(messages.front(), R"({"id":1,"command":"ping","args":{}})");
  pages->on_page_message(nullptr);
}

// The web processes this test program started (WebKit names them so).
std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto name_end = line.rfind(')');
    const auto name_start = line.find('(');
    if (name_start == std::string::npos || name_end == std::string::npos) continue;
    std::istringstream rest(line.substr(name_end + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const auto name = line.substr(name_start + 1, name_end - name_start - 1);
    if (parent == getpid() && state != 'Z' && name.starts_with("WebKitWebProces")) {
      found.push_back(std::stoi(entry.path().filename()));
    }
  }
  return found;
}

// Our pages share one web process (tens of MiB each otherwise), yet each
// keeps its own transport: a message names the window that sent it, and a
// reply reaches that window only.
TEST_F(GtkShellTest, PagesShareOneWebProcessAndKeepTheirOwnTransport) {
  const std::vector<std::string> labels{"settings", "overlay"};
  std::vector<std::pair<std::string, std::string>> messages;
  pages->on_page_message([&](const std::string& label, const std::string& text) {
    messages.emplace_back(label, text);
    if (text.find("\"ping\"") != std::string::npos) {
      (void)shell->run_script(label, "window.__uloIpcReply(1, 200, \"" + label + "\");");
    }
  });
  for (const auto& label : labels) ASSERT_TRUE(shell->run_script(label, "location.reload();"));
  const auto echoed = [&](const std::string& label) {
    const std::string echo = R"({"id":2,"command":"echo","args":{"status":200,"body":")" + label + R"("}})";
    return std::find(messages.begin(), messages.end(), std::pair{label, echo}) != messages.end();
  };
  ASSERT_TRUE(spin_until([&] { return echoed("settings") && echoed("overlay"); }, std::chrono::seconds(30)));
  for (const auto& [label, text] : messages) {
    if (text.find("\"echo\"") != std::string::npos) {
      EXPECT_NE(text.find("\"body\":\"" + label + "\""), std::string::npos) << label << " received " << text;
    }
  }
  EXPECT_EQ(web_processes().size(), 1U);
  pages->on_page_message(nullptr);
}

TEST_F(GtkShellTest, PagesWhoseWebProcessCrashedAreLoadedAgainInOne) {
  std::set<std::string> callers;
  pages->on_page_message([&](const std::string& label, const std::string&) { callers.insert(label); });
  ASSERT_TRUE(shell->run_script("settings", "location.reload();"));
  ASSERT_TRUE(spin_until([&] { return callers.contains("settings"); }, std::chrono::seconds(30)));
  const auto victims = web_processes();
  ASSERT_FALSE(victims.empty());
  for (const pid_t pid : victims) kill(pid, SIGKILL);
  callers.clear();
  // A page calls the back end again only if it was loaded anew.
  EXPECT_TRUE(spin_until([&] { return callers.contains("settings") && callers.contains("overlay"); },
                         std::chrono::seconds(30)))
      << "a window stayed blank after its web process died";
  EXPECT_EQ(web_processes().size(), 1U) << "the pages no longer share one web process";
  pages->on_page_message(nullptr);
}

// What a right click would open, as the web view hands it on after our own
// handler; returning TRUE shows nothing, so no popup is left behind.
struct OfferedMenus {
  int count = 0;
  std::vector<WebKitContextMenuAction> actions;
};

gboolean record_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
  auto& offered = *static_cast<OfferedMenus*>(data);
  ++offered.count;
  offered.actions.clear();
  for (GList* each = webkit_context_menu_get_items(menu); each != nullptr; each = each->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(each->data);
    if (!webkit_context_menu_item_is_separator(item)) {
      offered.actions.push_back(webkit_context_menu_item_get_stock_action(item));
    }
  }
  return TRUE;
}

TEST_F(GtkShellTest, RightClickOffersEditingInTextFieldsOnly) {
  ASSERT_TRUE(shell->set_window_position("onboarding", {100, 100}));
  ASSERT_TRUE(shell->show_window("onboarding"));
  const ::Window window = desktop.find_role("onboarding");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(spin_until([&] { return desktop.viewable(window); }));
  WebKitWebView* view = web_view_of("onboarding");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view); }, std::chrono::seconds(30)));
  spin_for(std::chrono::milliseconds(500));
  OfferedMenus offered;
  const auto handler = g_signal_connect_after(view, "context-menu", G_CALLBACK(record_menu), &offered);
  const auto origin = desktop.origin(window);

  desktop.right_click(origin.x + 500, origin.y + 160);
  spin_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(offered.count, 0) << "a menu opened on plain text";

  desktop.right_click(origin.x + 100, origin.y + 100);
  ASSERT_TRUE(spin_until([&] { return offered.count == 1; }, std::chrono::seconds(10))) << "no menu in the text field";
  EXPECT_NE(std::find(offered.actions.begin(), offered.actions.end(), WEBKIT_CONTEXT_MENU_ACTION_PASTE),
            offered.actions.end());
  for (const auto action : offered.actions) {
    EXPECT_TRUE(action == WEBKIT_CONTEXT_MENU_ACTION_CUT || action == WEBKIT_CONTEXT_MENU_ACTION_COPY ||
                action == WEBKIT_CONTEXT_MENU_ACTION_PASTE || action == WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT ||
                action == WEBKIT_CONTEXT_MENU_ACTION_DELETE || action == WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL ||
                action == WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI)
        << "not an editing entry: " << action;
  }
  g_signal_handler_disconnect(view, handler);
  ASSERT_TRUE(shell->hide_window("onboarding"));
}

}  // namespace
}  // namespace ulo::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ulo::test::XDisplay display({.screen = "1920x1080x24"});
  if (!display.error().empty()) {
    std::cout << "SKIP: the desktop tests need Xvfb and openbox: " << display.error() << '\n';
    return 0;
  }
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  auto shell = ulo::platform::make_gtk_shell(ulo::platform::application_windows(), ulo::platform::test_assets);
  if (!shell) {
    std::cerr << "cannot start the GTK shell: " << shell.error() << '\n';
    return 1;
  }
  ulo::platform::GtkShellTest::shell = shell->shell.get();
  ulo::platform::GtkShellTest::pages = shell->pages;
  ulo::platform::GtkShellTest::x = XOpenDisplay(nullptr);
  ulo::platform::GtkShellTest::display = &display;
  const int result = RUN_ALL_TESTS();
  XCloseDisplay(ulo::platform::GtkShellTest::x);
  shell->shell.reset();
  return result;
}
