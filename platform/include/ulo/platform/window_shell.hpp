#pragma once
// The window shell: the main-thread event loop and the application's windows,
// addressed by label ("settings", "onboarding", "overlay", "tray-panel").

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform {

struct WindowDeclaration {
  std::string label;
  std::string page;  // e.g. "settings.html"
  int width = 0;
  int height = 0;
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

  virtual bool has_window(std::string_view label) const = 0;
  virtual std::expected<void, std::string> show_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> hide_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> focus_window(std::string_view label) = 0;
  virtual bool is_visible(std::string_view label) const = 0;
};

// The windows of the application; none is shown until start-up chooses one.
std::vector<WindowDeclaration> application_windows();

}  // namespace ulo::platform
