#include "commands/session_guidance.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "startup/app_state.hpp"
#include "ulo/platform/desktop_capabilities.hpp"
#include "ulo/platform/linux/gnome_custom_shortcuts.hpp"
#include "ulo/platform/running_program.hpp"

namespace ulo::app {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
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

// Where each ability reaches ("all", "xwayland" or "none") and where it comes
// from, as chosen at start; the grants the user may still give or take back
// are read now.
Result<Json> permissions_guidance(const Args&, AppState& state) {
  const auto& chosen = state.platform.capabilities;
  const auto& grants = state.platform.grants;
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const auto group = input_group();
  Json guidance;
  guidance["session"] = platform::name_of(chosen.session);
  const auto family = desktop_family(desktop != nullptr ? desktop : "");
  guidance["desktop"] = family;
  guidance["pasteReach"] = platform::name_of(platform::paste_reach(chosen, grants));
  guidance["typingReach"] = platform::name_of(platform::typing_reach(chosen));
  guidance["focusReach"] = platform::name_of(platform::focus_reach(chosen));
  guidance["shortcutReach"] = platform::name_of(platform::shortcut_reach(chosen, grants));
  guidance["sources"] = {{"clipboard", platform::name_of(chosen.clipboard)},
                         {"chords", platform::name_of(chosen.chords)},
                         {"typing", platform::name_of(chosen.typing)},
                         {"focus", platform::name_of(chosen.focus)},
                         {"shortcuts", platform::name_of(chosen.shortcuts)}};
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
  const auto path = platform::running_program();
  return !path || path->empty() ? "ulo-voice" : shell_word(path->string());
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
