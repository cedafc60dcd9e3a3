#pragma once
// The headless window shell: a main-thread work queue and logical windows
// (a visible flag each); the pages are reached through the page bridge.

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

 private:
  std::expected<void, std::string> set_visible(std::string_view label, bool visible);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool quitting_ = false;
  std::map<std::string, bool, std::less<>> visible_;
  std::string focused_;
};

}  // namespace ulo::platform
