#pragma once
// The window shell: the main-thread event loop and the application's windows,
// addressed by label ("settings", "onboarding", "overlay", "tray-panel").
// Positions and sizes are physical pixels in the desktop's global space.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform {

struct WindowDeclaration {
  std::string label;
  std::string page;   // e.g. "/index.html"
  std::string title;  // e.g. "Aurelo"
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

struct Monitor {
  Rect frame;      // the whole monitor, panels included
  Rect work_area;  // without the desktop's panels (top bar, docks)
  double scale = 1.0;
  bool operator==(const Monitor&) const = default;
};

// A part of a window its page draws: a rectangle in the window's own
// (logical) pixels, its corners rounded by `radius`.
struct DrawnPart {
  Rect area;
  int radius = 0;
  bool operator==(const DrawnPart&) const = default;
};

// The small panel the overlay shows next to the top of a screen.
struct NotchMetrics {
  int width = 0;
  int height = 0;
  bool has_notch = false;
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;
  // Runs the event loop on the calling (main) thread until quit().
  virtual void run() = 0;
  // Thread-safe; makes run() return.
  virtual void quit() = 0;
  // Thread-safe; `work` runs on the main thread inside the loop.
  virtual void run_on_main(std::function<void()> work) = 0;

  // The window operations below are thread-safe: implementations that need
  // the main thread post the work there and do not wait for it, except the
  // queries, which wait for their answer.
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::expected<void, std::string> show_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> hide_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> focus_window(std::string_view label) = 0;
  virtual bool is_visible(std::string_view label) const = 0;
  // True when one of the application's windows has the keyboard focus.
  virtual bool has_focus() const = 0;

  virtual std::expected<Point, std::string> window_position(std::string_view label) const = 0;
  virtual std::expected<Size, std::string> window_outer_size(std::string_view label) const = 0;
  virtual std::expected<void, std::string> set_window_position(std::string_view label, Point position) = 0;
  // The monitor that holds most of the window, if any.
  virtual std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const = 0;

  // Monitors, the primary one first; empty when none is known.
  virtual std::expected<std::vector<Monitor>, std::string> monitors() const = 0;
  // nullopt when the pointer position is unknown.
  virtual std::expected<std::optional<Point>, std::string> pointer_position() const = 0;
  // The notch or top-panel metrics of a monitor; nullopt when the monitor is unknown.
  virtual std::optional<NotchMetrics> notch_metrics(const Monitor& monitor) const = 0;

  // Makes the window a floating panel: above every application, on every
  // desktop, out of the task switcher, never taking the focus when shown.
  virtual std::expected<void, std::string> configure_floating_panel(std::string_view label) = 0;
  // Raises the window above the others without giving it the focus.
  virtual std::expected<void, std::string> order_front(std::string_view label) = 0;
  // Interactive windows take pointer events; the others let them through.
  virtual std::expected<void, std::string> set_interactive(std::string_view label, bool interactive) = 0;
  // What of the window its page draws. Where the desktop cannot blend a
  // transparent window (X11 without a compositor) its clear pixels would show
  // black: there the window shows only these parts, and nothing before its
  // page first says what it draws. Composited desktops show the whole window.
  virtual std::expected<void, std::string> set_drawn_parts(std::string_view label, std::vector<DrawnPart> parts) = 0;
  // Lets the user move the window with the pointer (a page's drag handle).
  virtual std::expected<void, std::string> start_drag(std::string_view label) = 0;
  // Runs JavaScript in the window's page; the result is not awaited.
  virtual std::expected<void, std::string> run_script(std::string_view label, std::string script) = 0;

  // `changed` runs on the main thread each time the user switches desktops.
  virtual std::expected<void, std::string> watch_desktop_changes(std::function<void()> changed) = 0;
};

// The windows of the application; none is shown until start-up chooses one.
std::vector<WindowDeclaration> application_windows();

}  // namespace ulo::platform
