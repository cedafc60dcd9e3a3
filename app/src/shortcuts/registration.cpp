/*
 * Replaces the shortcuts held by the hotkey service and keeps a record of what was registered. A
 * pass removes the old registrations, clears the record, then parses and registers the recording
 * shortcut and, if enabled, the command one, writing each text to the record only after it
 * succeeded. Once registered, a key's handler broadcasts an event for the pages and queues the
 * matching one for the key loop. Passes and removals share one mutex, and the record is later
 * compared with the settings to decide whether another pass is needed.
 */
#include "shortcuts/registration.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "events/event_bus.hpp"
#include "shortcuts/hotkey_dispatcher.hpp"
#include "shortcuts/registered_shortcuts.hpp"
#include "state/settings_slot.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// One pass at a time: two interleaved passes could each add their shortcuts
// after the other's removal and leave four registrations.
std::mutex registration_pass;

// Folds only A to Z, by adding 32: 'R' (82) becomes 'r' (114), so "Ctrl+R" equals "ctrl+r". Other
// bytes, including those of accented letters in UTF-8, must match exactly.
bool same_text_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

// The handler the hotkey service calls for one of our shortcuts: one
// broadcast, one enqueue, never a wait.
platform::HotkeyService::Handler key_handler(const ShortcutServices& services, bool command) {
  // Captures the bus and the dispatcher slot themselves, not `services`, which may be a temporary.
  // Both must outlive the registration.
  return [&events = services.events, &dispatcher = services.dispatcher, command](platform::KeyState key) {
    // The pages tell the two keys apart by this field: "command" for the command key, null for the
    // recording key.
    const nlohmann::json shortcut = command ? nlohmann::json("command") : nlohmann::json(nullptr);
    if (key == platform::KeyState::pressed) {
      events.emit("shortcut:pressed", {{"shortcut", shortcut}});
      dispatcher.send(command ? HotkeyEvent::CommandPressed : HotkeyEvent::RecordPressed);
    } else if (key == platform::KeyState::released) {
      events.emit("shortcut:released", {{"shortcut", shortcut}, {"heldMs", 0}});
      dispatcher.send(command ? HotkeyEvent::CommandReleased : HotkeyEvent::RecordReleased);
    } else {
      // The hold was typing (AltGr): the key is up as far as the pages know,
      // and the dispatcher cancels what the press started.
      events.emit("shortcut:released", {{"shortcut", shortcut}, {"heldMs", 0}});
      dispatcher.send(command ? HotkeyEvent::CommandInterrupted : HotkeyEvent::RecordInterrupted);
    }
  };
}

}  // namespace

Result<void> register_shortcuts(const ShortcutServices& services, const std::string& record_text,
                                const std::string& command_text, bool command_enabled) {
  const std::lock_guard pass(registration_pass);
  auto& hotkeys = services.hotkeys;
  // A failed removal does not stop the pass: registering is still tried, and its own errors are
  // returned to the caller.
  if (auto removed = hotkeys.unregister_all(); !removed) {
    log::warn(log_targets::shortcuts, "unregister_all failed; continuing anyway", {{"error", removed.error()}});
  }
  // Cleared before anything can fail, so after an early return the record differs from the stored
  // shortcuts and ensure_stored_shortcuts_registered() tries again.
  services.registered.clear();
  const auto record = parse_shortcut(record_text);
  if (!record) {
    return fail(ErrorKind::shortcut, fmt::format("invalid record shortcut `{}`: {}", record_text, record.error()));
  }
  if (auto registered = hotkeys.register_shortcut(*record, key_handler(services, false)); !registered) {
    return fail(ErrorKind::shortcut, fmt::format("register record `{}` failed: {}", record_text, registered.error()));
  }
  services.registered.set_record(record_text);
  log::info(log_targets::shortcuts, "recording shortcut registered", {{"shortcut", record_text}});
  // From here on a failure leaves the recording shortcut registered and recorded; only the command
  // shortcut is lacking.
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
  if (auto registered = hotkeys.register_shortcut(*command, key_handler(services, true)); !registered) {
    return fail(ErrorKind::shortcut,
                fmt::format("register command `{}` failed: {}", command_text, registered.error()));
  }
  services.registered.set_command(command_text);
  log::info(log_targets::shortcuts, "command shortcut registered", {{"shortcut", command_text}});
  return {};
}

Result<void> unregister_shortcuts(const ShortcutServices& services) {
  const std::lock_guard pass(registration_pass);
  // Unlike in a registration pass, a failure here is returned and the record stays as it was,
  // since the service may still hold the keys.
  if (auto removed = services.hotkeys.unregister_all(); !removed) {
    return fail(ErrorKind::shortcut, "unregister failed: " + removed.error());
  }
  services.registered.clear();
  return {};
}

Result<void> register_shortcuts_from_settings(const ShortcutServices& services) {
  // The lambda returns copies, so the texts stay valid after the read ends and registering does
  // not run inside it.
  const auto [record, command, enabled] = services.settings.read([](const VoiceSettings& settings) {
    return std::tuple{settings.shortcut_record, settings.shortcut_command, settings.command_mode_enabled};
  });
  return register_shortcuts(services, record, command, enabled);
}

Result<void> ensure_stored_shortcuts_registered(const ShortcutServices& services) {
  const auto stored = services.settings.read([](const VoiceSettings& settings) {
    // With command mode off the command text counts as absent, just as a pass leaves it in the
    // record. With "F13" stored and the mode off, both sides are {"F13", none} and nothing is
    // registered again.
    return ShortcutTexts{settings.shortcut_record,
                         settings.command_mode_enabled ? std::optional(settings.shortcut_command) : std::nullopt};
  });
  if (services.registered.get() == stored) return {};
  return register_shortcuts_from_settings(services);
}

Result<void> refuse_typing_key(std::string_view text, ShortcutRole role) {
  const auto parsed = parse_shortcut(text);
  // Text that does not parse is accepted here; register_shortcuts() reports it with the parser's
  // message.
  if (!parsed || !blocks_typing(*parsed)) return {};
  const bool record = role == ShortcutRole::record;
  return fail(record ? Refusal::record_shortcut_types_text : Refusal::command_shortcut_types_text,
              fmt::format("Une touche qui sert à écrire ne peut pas être seule (ou avec Maj) le raccourci {} : elle "
                          "ne s'écrirait plus dans aucune application. Ajoutez Ctrl, Alt ou Super, ou choisissez une "
                          "touche de fonction (F13 à F24).",
                          record ? "de dictée" : "du mode commande"));
}

}  // namespace ulo::app
