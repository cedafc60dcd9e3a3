/*
 * Simulates windows as records in a map and runs queued work on the thread that calls run. Methods
 * that touch shared state take one non-recursive mutex; most changes go through with_window, which
 * looks up the label and fails if it is unknown. Boolean and list queries instead treat an unknown
 * label as false or empty.
 */
#include "ulo/platform/headless/headless_shell.hpp"

#include "ulo/platform/top_panel.hpp"

namespace ulo::platform {
namespace {

// The work area equals the frame, so no space is reserved for panels or bars.
constexpr Monitor virtual_monitor{.frame = {0, 0, 1920, 1080}, .work_area = {0, 0, 1920, 1080}, .scale = 1.0};

std::unexpected<std::string> missing(std::string_view label) {
  return std::unexpected("no window labelled " + std::string(label));
}

}  // namespace

// Each window starts hidden and centred on the virtual monitor: a 1200 by 800 window lands at
// ((1920 - 1200) / 2, (1080 - 800) / 2), which is (360, 140). If a label occurs twice, emplace
// keeps the first declaration.
HeadlessShell::HeadlessShell(const std::vector<WindowDeclaration>& windows) : monitors_{virtual_monitor} {
  for (const auto& declaration : windows) {
    const Size size{declaration.width, declaration.height};
    const Point centred{(virtual_monitor.frame.width - size.width) / 2,
                        (virtual_monitor.frame.height - size.height) / 2};
    Window window;
    window.position = centred;
    window.size = size;
    windows_.emplace(declaration.label, std::move(window));
  }
}

// Runs work in the order it was queued, blocking while the queue is empty, until quit is called.
void HeadlessShell::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
    // Checked before the queue is read, so work still waiting when quit is called is not run.
    if (quitting_) return;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    // The lock is released while the work runs, because it may call shell methods or queue more
    // work, which would deadlock on the held mutex.
    lock.unlock();
    work();
    lock.lock();
  }
}

// The flag is set under the mutex so that run cannot miss the wake-up between testing its
// condition and going to sleep. Nothing here resets it, so a later run returns at once.
void HeadlessShell::quit() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake_.notify_all();
}

void HeadlessShell::run_on_main(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

// The caller must hold mutex_ and keep it while using the returned pointer; an unknown label gives
// nullptr.
HeadlessShell::Window* HeadlessShell::find(std::string_view label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

const HeadlessShell::Window* HeadlessShell::find(std::string_view label) const {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

// Applies the change while mutex_ is held, so the callable must not call a shell method that
// locks, or it would deadlock. For an unknown label the change is not run and the error names the
// label.
template <typename F>
std::expected<void, std::string> HeadlessShell::with_window(std::string_view label, F change) {
  std::lock_guard lock(mutex_);
  Window* window = find(label);
  if (window == nullptr) return missing(label);
  change(*window);
  return {};
}

bool HeadlessShell::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return find(label) != nullptr;
}

std::expected<void, std::string> HeadlessShell::show_window(std::string_view label) {
  return with_window(label, [](Window& window) { window.visible = true; });
}

std::expected<void, std::string> HeadlessShell::hide_window(std::string_view label) {
  return with_window(label, [&](Window& window) {
    window.visible = false;
    // Hiding the focused window leaves no window focused; hiding another one leaves the focus
    // alone.
    if (focused_ == label) focused_.clear();
  });
}

std::expected<void, std::string> HeadlessShell::focus_window(std::string_view label) {
  // Focus is independent of visibility: a hidden window can take it and stays hidden.
  return with_window(label, [&](Window&) { focused_ = label; });
}

bool HeadlessShell::is_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  return window != nullptr && window->visible;
}

bool HeadlessShell::has_focus() const {
  std::lock_guard lock(mutex_);
  return !focused_.empty();
}

std::expected<Point, std::string> HeadlessShell::window_position(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  if (window == nullptr) return missing(label);
  return window->position;
}

std::expected<Size, std::string> HeadlessShell::window_outer_size(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  if (window == nullptr) return missing(label);
  return window->size;
}

std::expected<void, std::string> HeadlessShell::set_window_position(std::string_view label, Point position) {
  return with_window(label, [&](Window& window) { window.position = position; });
}

// Picks the first monitor whose frame contains the window's centre. A 1200 by 800 window at (360,
// 140) has its centre at (960, 540), inside the default monitor. A centre outside each frame gives
// nullopt, which is not an error.
std::expected<std::optional<Monitor>, std::string> HeadlessShell::window_monitor(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  if (window == nullptr) return missing(label);
  const Point centre{window->position.x + window->size.width / 2, window->position.y + window->size.height / 2};
  for (const auto& monitor : monitors_) {
    if (monitor.frame.contains(centre)) return monitor;
  }
  return std::nullopt;
}

std::expected<std::vector<Monitor>, std::string> HeadlessShell::monitors() const {
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::expected<std::optional<Point>, std::string> HeadlessShell::pointer_position() const {
  std::lock_guard lock(mutex_);
  return pointer_;
}

// Takes no lock because it reads just its argument, not the shell's state.
std::optional<NotchMetrics> HeadlessShell::notch_metrics(const Monitor& monitor) const {
  return top_panel_metrics(monitor);
}

// Only checks that the label exists, as order_front and start_drag do; the window itself is
// unchanged.
std::expected<void, std::string> HeadlessShell::configure_floating_panel(std::string_view label) {
  return with_window(label, [](Window&) {});
}

std::expected<void, std::string> HeadlessShell::order_front(std::string_view label) {
  return with_window(label, [](Window&) {});
}

std::expected<void, std::string> HeadlessShell::set_interactive(std::string_view label, bool interactive) {
  return with_window(label, [&](Window& window) { window.interactive = interactive; });
}

// Replaces the previous parts, whereas run_script appends to a history.
std::expected<void, std::string> HeadlessShell::set_drawn_parts(std::string_view label, std::vector<DrawnPart> parts) {
  return with_window(label, [&](Window& window) { window.drawn_parts = std::move(parts); });
}

std::expected<void, std::string> HeadlessShell::start_drag(std::string_view label) {
  return with_window(label, [](Window&) {});
}

std::expected<void, std::string> HeadlessShell::run_script(std::string_view label, std::string script) {
  return with_window(label, [&](Window& window) { window.scripts.push_back(std::move(script)); });
}

// The callback is dropped, so a later set_monitors call notifies nobody.
std::expected<void, std::string> HeadlessShell::watch_desktop_changes(std::function<void()>) { return {}; }

// Existing windows keep their positions, so window_monitor may give a different answer afterwards.
void HeadlessShell::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void HeadlessShell::set_pointer(std::optional<Point> pointer) {
  std::lock_guard lock(mutex_);
  pointer_ = pointer;
}

bool HeadlessShell::is_interactive(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  return window != nullptr && window->interactive;
}

std::vector<std::string> HeadlessShell::scripts_run(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  return window == nullptr ? std::vector<std::string>{} : window->scripts;
}

std::vector<DrawnPart> HeadlessShell::drawn_parts(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Window* window = find(label);
  return window == nullptr ? std::vector<DrawnPart>{} : window->drawn_parts;
}

}  // namespace ulo::platform
