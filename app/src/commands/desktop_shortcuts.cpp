#include "commands/desktop_shortcuts.hpp"

#include <cstdlib>

#include "commands/session_guidance.hpp"
#include "ulo/platform/linux/gnome_custom_shortcuts.hpp"

namespace ulo::app {
namespace {

bool on_gnome() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop_family(desktop != nullptr ? desktop : "") == "gnome";
}

AppError refusal_of(const platform::CustomShortcutRefusal& refused) {
  using Why = platform::CustomShortcutRefusal::Why;
  switch (refused.why) {
    case Why::unavailable: return {Refusal::desktop_shortcuts_unavailable, refused.message()};
    case Why::not_a_key:
      return {Refusal::desktop_shortcut_not_a_key, refused.message(), {{"binding", refused.binding}}};
    case Why::chosen_twice:
      return {Refusal::desktop_shortcut_chosen_twice, refused.message(), {{"binding", refused.binding}}};
    case Why::taken:
      return {Refusal::desktop_shortcut_taken, refused.message(),
              {{"binding", refused.binding}, {"other", refused.other}}};
  }
  return {Refusal::desktop_shortcuts_unavailable, refused.message()};
}

std::vector<platform::CustomShortcut> our_shortcuts(const Args& args) {
  const auto program = program_path();
  return {
      {"ulo-voice-toggle", "Aurelo : dictée", program + " toggle",
       args.optional<std::string>("toggleBinding").value_or(default_toggle_binding)},
      {"ulo-voice-command-toggle", "Aurelo : mode commande", program + " command-toggle",
       args.optional<std::string>("commandToggleBinding").value_or(default_command_toggle_binding)},
  };
}

Result<Json> add_shortcuts(const Args& args) {
  if (!on_gnome() || !platform::gnome_custom_shortcuts_available()) {
    return fail(Refusal::desktop_shortcuts_unavailable, "only GNOME's custom shortcuts can be filled in from here");
  }
  auto added = platform::add_gnome_custom_shortcuts(our_shortcuts(args));
  if (!added) return std::unexpected(refusal_of(added.error()));
  Json shortcuts = Json::array();
  for (const auto& result : *added) {
    shortcuts.push_back({{"id", result.id}, {"binding", result.binding}, {"outcome", outcome_name(result.outcome)}});
  }
  return Json{{"desktop", "gnome"}, {"shortcuts", shortcuts}};
}

}  // namespace

void register_desktop_shortcut_commands(CommandRouter& router) {
  router.add("desktop_shortcuts_add", {arg::optional_text("toggleBinding"), arg::optional_text("commandToggleBinding")},
             add_shortcuts);
}

}  // namespace ulo::app
