#pragma once
// Registering the recording and command shortcuts with the hotkey service.
// Every pass starts by removing all registrations.

#include <string>
#include <string_view>

#include "ulo/error.hpp"
#include "ulo/platform/hotkey_service.hpp"

namespace ulo::app {

class EventBus;
class HotkeyDispatcherSlot;
class RegisteredShortcuts;
class SettingsSlot;

// What registering takes: the hotkey service, the record of what it holds,
// where a key goes (the pages' events and the key loop) and the stored keys.
struct ShortcutServices {
  platform::HotkeyService& hotkeys;
  RegisteredShortcuts& registered;
  EventBus& events;
  HotkeyDispatcherSlot& dispatcher;
  SettingsSlot& settings;
};

Result<void> register_shortcuts(const ShortcutServices& services, const std::string& record_text,
                                const std::string& command_text, bool command_enabled);

// Removes both shortcuts until the next registration pass.
Result<void> unregister_shortcuts(const ShortcutServices& services);

// Copies the three shortcut fields under the read lock, then registers them.
Result<void> register_shortcuts_from_settings(const ShortcutServices& services);

// Registers the stored shortcuts unless the hotkey service holds exactly them
// already: however a page's capture ended, the stored keys work again.
Result<void> ensure_stored_shortcuts_registered(const ShortcutServices& services);

enum class ShortcutRole { record, command };

// A settings error when `text` is a key that types, alone or with Shift (a
// letter, Enter…): grabbed globally it could no longer be typed.
Result<void> refuse_typing_key(std::string_view text, ShortcutRole role);

}  // namespace ulo::app
