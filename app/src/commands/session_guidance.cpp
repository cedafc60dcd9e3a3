#include "commands/session_guidance.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "state/app_state.hpp"
#include "ulo/platform/linux/gnome_custom_shortcuts.hpp"
#include "ulo/platform/linux/portal_shortcuts.hpp"
#include "ulo/platform/linux/wayland_input.hpp"
#include "ulo/platform/linux/x11_input.hpp"

namespace ulo::app {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string session_kind() {
  if (env_set("WAYLAND_DISPLAY")) return "wayland";
  if (env_set("DISPLAY")) return "x11";
  return "none";
}

// The `input` group gives the keyboard event devices; a new membership
// counts only from the next login.
struct InputGroup {
  bool member = false;  // listed in the group database
  bool active = false;  // held by this process
};

InputGroup input_group() {
  InputGroup result;
  const group* input = getgrnam("input");
  const passwd* user = getpwuid(getuid());
  if (input == nullptr || user == nullptr) return result;
  const gid_t wanted = input->gr_gid;
  int count = 64;
  std::vector<gid_t> listed(static_cast<std::size_t>(count));
  if (getgrouplist(user->pw_name, user->pw_gid, listed.data(), &count) >= 0) {
    result.member = std::find(listed.begin(), listed.begin() + count, wanted) != listed.begin() + count;
  }
  std::vector<gid_t> held(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  const int held_count = getgroups(static_cast<int>(held.size()), held.data());
  result.active = getegid() == wanted || std::find(held.begin(), held.begin() + std::max(held_count, 0), wanted) !=
                                             held.begin() + std::max(held_count, 0);
  return result;
}

// "all" (every window), "xwayland" (XWayland windows only) or "none".
std::string reach(bool able, bool wayland_session, bool wayland_input) {
  if (!able) return "none";
  return wayland_session && !wayland_input ? "xwayland" : "all";
}

Result<Json> permissions_guidance(const Args&, AppState& state) {
  const auto session = session_kind();
  const bool wayland = session == "wayland";
  auto& input = *state.platform.input;
  const bool wayland_input = platform::is_wayland_input(input);
  // The X11 input's chords reach native Wayland windows through the
  // desktop portal's keyboard once the user allowed it; its shortcuts do not.
  const bool keys_everywhere = wayland_input || platform::x11_keys_reach_every_window(input);
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const auto group = input_group();
  Json guidance;
  guidance["session"] = session;
  const auto family = desktop_family(desktop != nullptr ? desktop : "");
  guidance["desktop"] = family;
  guidance["pasteReach"] = reach(input.can_synthesise_keys(), wayland, keys_everywhere);
  // Shortcuts read from the event devices reach every window; through
  // XWayland only its own windows. The desktop portal's reach every window
  // while its session lasts.
  if (const auto portal = platform::portal_session_open(*state.platform.hotkeys)) {
    guidance["shortcutReach"] = *portal ? "all" : "none";
  } else if (platform::is_evdev_hotkeys(*state.platform.hotkeys)) {
    guidance["shortcutReach"] = "all";
  } else {
    guidance["shortcutReach"] = input.can_observe_keys() ? reach(true, wayland, wayland_input) : "none";
  }
  guidance["inputGroupMember"] = group.member;
  guidance["inputGroupActive"] = group.active;
  const auto program = program_path();
  guidance["toggleCommand"] = program + " toggle";
  guidance["commandToggleCommand"] = program + " command-toggle";
  // Where the app can put the commands in the desktop's shortcuts itself.
  guidance["desktopShortcuts"] =
      family == "gnome" && platform::gnome_custom_shortcuts_available() ? "gnome" : "none";
  return guidance;
}

}  // namespace

namespace {

// One word of a shell command line: bare when nothing in it is special to a
// shell (the usual case), else single-quoted. Desktops split their shortcuts'
// commands the way a shell does, so a path with a space must come quoted.
std::string shell_word(const std::string& text) {
  const bool plain = std::ranges::all_of(text, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
  });
  if (plain && !text.empty()) return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string program_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return error || path.empty() ? "ulo-voice" : shell_word(path);
}

std::string desktop_family(std::string_view current_desktop) {
  const auto desktops = lower(current_desktop);
  for (const auto& [needle, family] : {std::pair{"gnome", "gnome"}, std::pair{"kde", "kde"}, std::pair{"sway", "wlroots"},
                                       std::pair{"hyprland", "wlroots"}, std::pair{"river", "wlroots"},
                                       std::pair{"wlroots", "wlroots"}}) {
    if (desktops.find(needle) != std::string::npos) return family;
  }
  return "other";
}

void register_session_guidance_commands(CommandRouter& router) {
  router.add("permissions_guidance", {}, permissions_guidance);
}

}  // namespace ulo::app
