#include "shortcuts/registration.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::shortcuts";

// One pass at a time: two interleaved passes could each add their shortcuts
// after the other's removal and leave four registrations.
std::mutex registration_pass;

bool same_text_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

// The handler the hotkey service calls for one of our shortcuts: one
// broadcast, one enqueue, never a wait.
platform::HotkeyService::Handler key_handler(AppState& state, bool command) {
  return [&state, command](platform::KeyState key) {
    const nlohmann::json shortcut = command ? nlohmann::json("command") : nlohmann::json(nullptr);
    if (key == platform::KeyState::pressed) {
      state.events.emit("shortcut:pressed", {{"shortcut", shortcut}});
      state.dispatcher.send(command ? HotkeyEvent::CommandPressed : HotkeyEvent::RecordPressed);
    } else if (key == platform::KeyState::released) {
      state.events.emit("shortcut:released", {{"shortcut", shortcut}, {"heldMs", 0}});
      state.dispatcher.send(command ? HotkeyEvent::CommandReleased : HotkeyEvent::RecordReleased);
    } else {
      // The hold was typing (AltGr): the key is up as far as the pages know,
      // and the dispatcher cancels what the press started.
      state.events.emit("shortcut:released", {{"shortcut", shortcut}, {"heldMs", 0}});
      state.dispatcher.send(command ? HotkeyEvent::CommandInterrupted : HotkeyEvent::RecordInterrupted);
    }
  };
}

}  // namespace

Result<void> register_shortcuts(AppState& state, const std::string& record_text, const std::string& command_text,
                                bool command_enabled) {
  const std::lock_guard pass(registration_pass);
  auto& hotkeys = *state.platform.hotkeys;
  if (auto removed = hotkeys.unregister_all(); !removed) {
    log::warn(target, "unregister_all failed; continuing anyway", {{"error", removed.error()}});
  }
  state.registered_shortcuts.clear();
  const auto record = parse_shortcut(record_text);
  if (!record) {
    return fail(ErrorKind::shortcut, fmt::format("invalid record shortcut `{}`: {}", record_text, record.error()));
  }
  if (auto registered = hotkeys.register_shortcut(*record, key_handler(state, false)); !registered) {
    return fail(ErrorKind::shortcut, fmt::format("register record `{}` failed: {}", record_text, registered.error()));
  }
  state.registered_shortcuts.set_record(record_text);
  log::info(target, "recording shortcut registered", {{"shortcut", record_text}});
  if (!command_enabled) return {};

  if (same_text_ignoring_ascii_case(command_text, record_text)) {
    return fail(ErrorKind::shortcut,
                fmt::format("Command shortcut `{}` collides with the recording shortcut", command_text));
  }
  const auto command = parse_shortcut(command_text);
  if (!command) {
    return fail(ErrorKind::shortcut,
                fmt::format("invalid command shortcut `{}`: {}", command_text, command.error()));
  }
  if (auto registered = hotkeys.register_shortcut(*command, key_handler(state, true)); !registered) {
    return fail(ErrorKind::shortcut,
                fmt::format("register command `{}` failed: {}", command_text, registered.error()));
  }
  state.registered_shortcuts.set_command(command_text);
  log::info(target, "command shortcut registered", {{"shortcut", command_text}});
  return {};
}

Result<void> unregister_shortcuts(AppState& state) {
  const std::lock_guard pass(registration_pass);
  if (auto removed = state.platform.hotkeys->unregister_all(); !removed) {
    return fail(ErrorKind::shortcut, "unregister failed: " + removed.error());
  }
  state.registered_shortcuts.clear();
  return {};
}

Result<void> register_shortcuts_from_settings(AppState& state) {
  const auto [record, command, enabled] = state.settings.read([](const VoiceSettings& settings) {
    return std::tuple{settings.shortcut_record, settings.shortcut_command, settings.command_mode_enabled};
  });
  return register_shortcuts(state, record, command, enabled);
}

Result<void> ensure_stored_shortcuts_registered(AppState& state) {
  const auto stored = state.settings.read([](const VoiceSettings& settings) {
    return ShortcutTexts{settings.shortcut_record,
                         settings.command_mode_enabled ? std::optional(settings.shortcut_command) : std::nullopt};
  });
  if (state.registered_shortcuts.get() == stored) return {};
  return register_shortcuts_from_settings(state);
}

Result<void> refuse_typing_key(std::string_view text, std::string_view role) {
  const auto parsed = parse_shortcut(text);
  if (!parsed || !blocks_typing(*parsed)) return {};
  return fail(ErrorKind::settings,
              fmt::format("Une touche qui sert à écrire ne peut pas être seule (ou avec Maj) le raccourci {} : elle "
                          "ne s'écrirait plus dans aucune application. Ajoutez Ctrl, Alt ou Super, ou choisissez une "
                          "touche de fonction (F13 à F24).",
                          role));
}

}  // namespace ulo::app
