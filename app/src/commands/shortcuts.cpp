#include "commands/shortcuts.hpp"

#include <optional>
#include <string>
#include <tuple>

#include "shortcuts/registered_shortcuts.hpp"
#include "state/settings_slot.hpp"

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
Result<Json> shortcuts_status(const Args&, const ShortcutsContext& context) {
  const auto registered = context.shortcuts.registered.get();
  return Json{{"recording", text_or_null(registered.record)},
              {"command", text_or_null(registered.command)},
              {"desktopKeys", desktop_keys(context.grants)}};
}

}  // namespace

void register_shortcut_commands(CommandRouter& router, ShortcutsContext context) {
  const auto shortcuts = context.shortcuts;
  router.add("register_recording_shortcut", {arg::text("shortcut")}, [shortcuts](const Args& args) {
    const auto [command, enabled] = shortcuts.settings.read([](const VoiceSettings& settings) {
      return std::tuple{settings.shortcut_command, settings.command_mode_enabled};
    });
    const auto& record = args.get<std::string>("shortcut");
    if (auto refused = refuse_typing_key(record, ShortcutRole::record); !refused) return none(refused);
    return none(register_shortcuts(shortcuts, record, command, enabled));
  });
  router.add("register_command_shortcut", {arg::text("shortcut"), arg::boolean("enabled")},
             [shortcuts](const Args& args) {
               const auto record =
                   shortcuts.settings.read([](const VoiceSettings& settings) { return settings.shortcut_record; });
               const auto& command = args.get<std::string>("shortcut");
               const bool enabled = args.get<bool>("enabled");
               if (enabled) {
                 if (auto refused = refuse_typing_key(command, ShortcutRole::command); !refused) return none(refused);
               }
               return none(register_shortcuts(shortcuts, record, command, enabled));
             });
  router.add("unregister_recording_shortcut", {},
             [shortcuts](const Args&) { return none(unregister_shortcuts(shortcuts)); });
  router.add("shortcuts_status", {}, with(context, shortcuts_status));
}

}  // namespace ulo::app
