#include "commands/shortcuts.hpp"

#include <optional>
#include <string>
#include <tuple>

#include "shortcuts/registration.hpp"
#include "startup/app_state.hpp"

namespace ulo::app {
namespace {

Result<Json> none(Result<void> outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return Json(nullptr);
}

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Where the desktop owns the keys (its portal), the ones it really fires,
// which need not be ours: it keeps the keys set in its own settings.
Json desktop_keys(const platform::LiveGrants& grants) {
  if (!grants.desktop_keys) return nullptr;
  const auto keys = grants.desktop_keys();
  return Json{{"dictation", text_or_null(keys.dictation)}, {"command", text_or_null(keys.command)}};
}

// What the hotkey service holds now: a page's capture pauses the keys, and
// this is how anyone can see that they came back.
Result<Json> shortcuts_status(const Args&, AppState& state) {
  const auto registered = state.registered_shortcuts.get();
  return Json{{"recording", text_or_null(registered.record)},
              {"command", text_or_null(registered.command)},
              {"desktopKeys", desktop_keys(state.platform.grants)}};
}

}  // namespace

void register_shortcut_commands(CommandRouter& router) {
  router.add("register_recording_shortcut", {arg::text("shortcut")}, [](const Args& args, AppState& state) {
    const auto [command, enabled] = state.settings.read([](const VoiceSettings& settings) {
      return std::tuple{settings.shortcut_command, settings.command_mode_enabled};
    });
    const auto& record = args.get<std::string>("shortcut");
    if (auto refused = refuse_typing_key(record, "de dictée"); !refused) return none(refused);
    return none(register_shortcuts(state, record, command, enabled));
  });
  router.add("register_command_shortcut", {arg::text("shortcut"), arg::boolean("enabled")},
             [](const Args& args, AppState& state) {
               const auto record =
                   state.settings.read([](const VoiceSettings& settings) { return settings.shortcut_record; });
               const auto& command = args.get<std::string>("shortcut");
               const bool enabled = args.get<bool>("enabled");
               if (enabled) {
                 if (auto refused = refuse_typing_key(command, "du mode commande"); !refused) return none(refused);
               }
               return none(register_shortcuts(state, record, command, enabled));
             });
  router.add("unregister_recording_shortcut", {},
             [](const Args&, AppState& state) { return none(unregister_shortcuts(state)); });
  router.add("shortcuts_status", {}, shortcuts_status);
}

}  // namespace ulo::app
