#pragma once
// Starting the application when the user's session opens.

#include <expected>
#include <memory>
#include <string>

namespace ulo::platform {

class LoginItem {
 public:
  virtual ~LoginItem() = default;
  // False where the platform has no such service (the headless shell).
  virtual bool available() const = 0;
  virtual std::expected<bool, std::string> enabled() const = 0;
  virtual std::expected<void, std::string> enable() = 0;
  virtual std::expected<void, std::string> disable() = 0;
};

// The XDG autostart entry <config home>/autostart/<desktop id>.desktop.
std::unique_ptr<LoginItem> make_xdg_autostart_login_item();
// No login item: every change fails with a clear message.
std::unique_ptr<LoginItem> make_unavailable_login_item();

}  // namespace ulo::platform
