#pragma once
// Desktop entry files (freedesktop.org): the application's menu entry and its
// login (autostart) entry.

#include <expected>
#include <filesystem>
#include <string>

namespace ulo::platform {

// The desktop-file id of the application, also its icon name.
inline constexpr const char* desktop_id = "com.quenlar.voice";

// One argument of an Exec key, quoted and escaped so that the launcher passes
// it unchanged; fails for text no Exec key can carry (control characters).
std::expected<std::string, std::string> exec_argument(std::string_view argument);

// The autostart entry that starts `program` at login.
std::expected<std::string, std::string> autostart_entry(const std::filesystem::path& program);

}  // namespace ulo::platform
