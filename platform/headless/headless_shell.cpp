#include "ulo/platform/headless/headless_shell.hpp"

namespace ulo::platform {

HeadlessShell::HeadlessShell(const std::vector<WindowDeclaration>& windows) {
  for (const auto& window : windows) visible_.emplace(window.label, false);
}

void HeadlessShell::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
    if (quitting_) return;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
}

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

bool HeadlessShell::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return visible_.contains(label);
}

std::expected<void, std::string> HeadlessShell::set_visible(std::string_view label, bool visible) {
  std::lock_guard lock(mutex_);
  const auto found = visible_.find(label);
  if (found == visible_.end()) return std::unexpected("no window labelled " + std::string(label));
  found->second = visible;
  if (!visible && focused_ == label) focused_.clear();
  return {};
}

std::expected<void, std::string> HeadlessShell::show_window(std::string_view label) {
  return set_visible(label, true);
}

std::expected<void, std::string> HeadlessShell::hide_window(std::string_view label) {
  return set_visible(label, false);
}

std::expected<void, std::string> HeadlessShell::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = visible_.find(label);
  if (found == visible_.end()) return std::unexpected("no window labelled " + std::string(label));
  focused_ = label;
  return {};
}

bool HeadlessShell::is_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto found = visible_.find(label);
  return found != visible_.end() && found->second;
}

}  // namespace ulo::platform
