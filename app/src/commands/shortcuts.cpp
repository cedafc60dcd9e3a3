#include "commands/shortcuts.hpp"

#include <tuple>

#include "shortcuts/registration.hpp"
#include "state/app_state.hpp"

namespace ulo::app {
namespace {

Result<Json> none(Result<void> outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return Json(nullptr);
}

}  // namespace

void register_shortcut_commands(CommandRouter& router) {
  router.add("register_recording_shortcut", {arg::text("shortcut")}, [](const Args& args, AppState& state) {
    const auto [command, enabled] = state.settings.read([](const VoiceSettings& settings) {
      return std::tuple{settings.shortcut_command, settings.command_mode_enabled};
    });
    return none(register_shortcuts(state, args.get<std::string>("shortcut"), command, enabled));
  });
  router.add("register_command_shortcut", {arg::text("shortcut"), arg::boolean("enabled")},
             [](const Args& args, AppState& state) {
               const auto record =
                   state.settings.read([](const VoiceSettings& settings) { return settings.shortcut_record; });
               return none(
                   register_shortcuts(state, record, args.get<std::string>("shortcut"), args.get<bool>("enabled")));
             });
  router.add("unregister_recording_shortcut", {},
             [](const Args&, AppState& state) { return none(unregister_shortcuts(state)); });
}

}  // namespace ulo::app
