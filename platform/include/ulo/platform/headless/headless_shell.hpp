/*
 * Declares a window shell whose windows exist just as in-memory records, so code written against
 * WindowShell can run without a display. One thread calls run and executes the queued work, while
 * other threads may queue work, change windows or call quit. Tests set the monitors and pointer,
 * then read back the recorded state.
 */
#pragma once
// The headless window shell: a main-thread work queue and logical windows (a
// visible flag, a position and a size each) on one virtual 1920×1080 monitor;
// the pages are reached through the page bridge.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

class HeadlessShell final : public WindowShell {
 public:
  explicit HeadlessShell(const std::vector<WindowDeclaration>& windows);

  void run() override;
  void quit() override;
  void run_on_main(std::function<void()> work) override;

  bool has_window(std::string_view label) const override;
  std::expected<void, std::string> show_window(std::string_view label) override;
  std::expected<void, std::string> hide_window(std::string_view label) override;
  std::expected<void, std::string> focus_window(std::string_view label) override;
  bool is_visible(std::string_view label) const override;
  bool has_focus() const override;

  std::expected<Point, std::string> window_position(std::string_view label) const override;
  std::expected<Size, std::string> window_outer_size(std::string_view label) const override;
  std::expected<void, std::string> set_window_position(std::string_view label, Point position) override;
  std::expected<std::optional<Monitor>, std::string> window_monitor(std::string_view label) const override;

  std::expected<std::vector<Monitor>, std::string> monitors() const override;
  std::expected<std::optional<Point>, std::string> pointer_position() const override;
  std::optional<NotchMetrics> notch_metrics(const Monitor& monitor) const override;

  std::expected<void, std::string> configure_floating_panel(std::string_view label) override;
  std::expected<void, std::string> order_front(std::string_view label) override;
  std::expected<void, std::string> set_interactive(std::string_view label, bool interactive) override;
  std::expected<void, std::string> set_drawn_parts(std::string_view label, std::vector<DrawnPart> parts) override;
  std::expected<void, std::string> start_drag(std::string_view label) override;
  std::expected<void, std::string> run_script(std::string_view label, std::string script) override;
  std::expected<void, std::string> watch_desktop_changes(std::function<void()> changed) override;

  // Test controls: the virtual monitors (primary first) and the pointer.
  void set_monitors(std::vector<Monitor> monitors);
  // Passing nullopt makes pointer_position succeed without a position.
  void set_pointer(std::optional<Point> pointer);
  // What a window was last told, for tests.
  bool is_interactive(std::string_view label) const;
  std::vector<std::string> scripts_run(std::string_view label) const;
  std::vector<DrawnPart> drawn_parts(std::string_view label) const;

 private:
  // A window's whole state; the constructor fills in position and size, and the other members keep
  // these defaults.
  struct Window {
    bool visible = false;
    bool interactive = true;
    Point position;
    Size size;
    // Grows with each run_script call, in call order; the scripts are stored, not executed.
    std::vector<std::string> scripts;
    std::vector<DrawnPart> drawn_parts;
  };
  Window* find(std::string_view label);
  const Window* find(std::string_view label) const;
  // Defined in the source file, so it can be used only there.
  template <typename F>
  std::expected<void, std::string> with_window(std::string_view label, F change);

  // Guards the members below it except wake_; mutable so that const queries can lock it.
  mutable std::mutex mutex_;
  // Signalled when work is queued or quitting_ is set, the two conditions run waits for.
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool quitting_ = false;
  // The transparent comparator lets find look up a string_view without building a string.
  std::map<std::string, Window, std::less<>> windows_;
  // Label of the focused window; empty means none, so at most one window has the focus.
  std::string focused_;
  std::vector<Monitor> monitors_;
  // Empty until set_pointer gives a position.
  std::optional<Point> pointer_;
};

}  // namespace ulo::platform
