#pragma once
// The XDG autostart entry follows the installed program. The login item made
// by make_xdg_autostart_login_item() calls this at start for the running
// program.

#include <expected>
#include <filesystem>
#include <string>

namespace ulo::platform {

// An installed program (one with its menu entry in <prefix>/share/applications
// beside <prefix>/bin) points an enabled autostart entry that starts another
// program (an older install, a build tree) at itself; a program run from a
// build tree leaves the entry to the installed one. True when it rewrote it.
std::expected<bool, std::string> refresh_xdg_autostart_entry(const std::filesystem::path& program);

}  // namespace ulo::platform
