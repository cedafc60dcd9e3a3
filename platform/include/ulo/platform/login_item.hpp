#pragma once
// Starting the application when the user's session opens.

#include <expected>
#include <filesystem>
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

// The XDG autostart entry <config home>/autostart/<desktop id>.desktop. Made
// at start, it first refreshes that entry for the running program (below).
std::unique_ptr<LoginItem> make_xdg_autostart_login_item();

// An installed program (one with its menu entry in <prefix>/share/applications
// beside <prefix>/bin) points an enabled autostart entry that starts another
// program (an older install, a build tree) at itself; a program run from a
// build tree leaves the entry to the installed one. True when it rewrote it.
std::expected<bool, std::string> refresh_xdg_autostart_entry(const std::filesystem::path& program);
// No login item: every change fails with a clear message.
std::unique_ptr<LoginItem> make_unavailable_login_item();

}  // namespace ulo::platform
