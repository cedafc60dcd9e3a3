#include "commands/settings.hpp"

#include <fmt/format.h>

#include "desktop/tray_panel.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"
#include "startup/app_state.hpp"
#include "ulo/log.hpp"
#include "ulo/shortcut.hpp"

namespace ulo::app {
namespace {

struct ShortcutFields {
  std::string record;
  std::string command;
  bool command_enabled;
  bool operator==(const ShortcutFields&) const = default;
};

ShortcutFields shortcut_fields(const VoiceSettings& settings) {
  return {settings.shortcut_record, settings.shortcut_command, settings.command_mode_enabled};
}

// A typing key is refused only as a new value: a record stored by hand with
// one must still let the user change everything else, that key included.
Result<void> validate_shortcuts(const VoiceSettings& settings, const ShortcutFields& old_fields) {
  if (auto parsed = parse_shortcut(settings.shortcut_record); !parsed) {
    return fail(ErrorKind::settings,
                fmt::format("invalid shortcut `{}`: {}", settings.shortcut_record, parsed.error()));
  }
  if (settings.shortcut_record != old_fields.record) {
    if (auto refused = refuse_typing_key(settings.shortcut_record, "de dictée"); !refused) return refused;
  }
  if (settings.command_mode_enabled) {
    if (auto parsed = parse_shortcut(settings.shortcut_command); !parsed) {
      return fail(ErrorKind::settings,
                  fmt::format("invalid command shortcut `{}`: {}", settings.shortcut_command, parsed.error()));
    }
    if (settings.shortcut_command != old_fields.command) {
      if (auto refused = refuse_typing_key(settings.shortcut_command, "du mode commande"); !refused) return refused;
    }
  }
  return {};
}

// Re-registers after a shortcut change; on refusal puts the three old values
// back (keeping every other new field in memory) and restores the old keys.
Result<void> apply_shortcut_change(AppState& state, const ShortcutFields& old_fields) {
  auto registered = register_shortcuts_from_settings(state);
  if (registered) return {};
  state.settings.update([&](VoiceSettings& settings) {
    settings.shortcut_record = old_fields.record;
    settings.shortcut_command = old_fields.command;
    settings.command_mode_enabled = old_fields.command_enabled;
  });
  (void)register_shortcuts_from_settings(state);
  return fail(ErrorKind::settings,
              "L'enregistrement des raccourcis a échoué — la touche est peut-être déjà prise par une autre "
              "application ou par le bureau. Détail : " +
                  registered.error().message());
}

// A page pauses the dictation key while it captures a new one; any update
// (even one that keeps the same key, or one that is refused) ends that pause.
// An unchanged shortcut that cannot be registered does not block other fields.
void restore_stored_shortcuts(AppState& state) {
  if (auto registered = ensure_stored_shortcuts_registered(state); !registered) {
    log::warn("ulo_voice::settings", "stored shortcuts could not be registered again",
              {{"error", registered.error().message()}});
  }
}

// Memory and disk never disagree: writers take turns, and a record that
// cannot be saved is taken back (with its shortcuts).
Result<Json> update_settings(const Args& args, AppState& state) {
  const auto& settings = args.get<VoiceSettings>("settings");
  const auto writing = state.settings.lock_writes();
  const auto before = state.settings.get();
  const auto old_fields = shortcut_fields(before);
  if (auto valid = validate_shortcuts(settings, old_fields); !valid) {
    restore_stored_shortcuts(state);
    return std::unexpected(valid.error());
  }
  const bool icon_shown = before.show_in_menu_bar;
  state.settings.replace(settings);
  if (shortcut_fields(settings) != old_fields) {
    if (auto applied = apply_shortcut_change(state, old_fields); !applied) return std::unexpected(applied.error());
  } else {
    restore_stored_shortcuts(state);
  }
  if (auto saved = save_settings(state, settings); !saved) {
    state.settings.replace(before);
    if (shortcut_fields(settings) != old_fields) (void)register_shortcuts_from_settings(state);
    return std::unexpected(saved.error());
  }
  if (settings.show_in_menu_bar != icon_shown) show_tray_icon(state, settings.show_in_menu_bar);
  emit_settings_updated(state, settings);
  state.overlay.reposition_overlay();
  return to_json(settings);
}

Result<Json> reset_settings(const Args&, AppState& state) {
  const auto defaults = default_settings();
  const auto writing = state.settings.lock_writes();
  if (auto saved = save_settings(state, defaults); !saved) return std::unexpected(saved.error());
  state.settings.replace(defaults);
  emit_settings_updated(state, defaults);
  state.overlay.reposition_overlay();
  return to_json(defaults);
}

}  // namespace

void register_settings_commands(CommandRouter& router) {
  router.add("get_settings", {}, [](const Args&, AppState& state) -> Result<Json> {
    return to_json(state.settings.get());
  });
  router.add("update_settings",
             {arg::record<VoiceSettings>("settings", [](const nlohmann::json& value) {
               return settings_from_json(value);
             })},
             update_settings);
  router.add("reset_settings", {}, reset_settings);
}

}  // namespace ulo::app
