#pragma once
// Registering the recording and command shortcuts with the hotkey service.
// Every pass starts by removing all registrations.

#include <string>
#include <string_view>

#include "ulo/error.hpp"

namespace ulo::app {

struct AppState;

Result<void> register_shortcuts(AppState& state, const std::string& record_text, const std::string& command_text,
                                bool command_enabled);

// Removes both shortcuts until the next registration pass.
Result<void> unregister_shortcuts(AppState& state);

// Copies the three shortcut fields under the read lock, then registers them.
Result<void> register_shortcuts_from_settings(AppState& state);

// Registers the stored shortcuts unless the hotkey service holds exactly them
// already: however a page's capture ended, the stored keys work again.
Result<void> ensure_stored_shortcuts_registered(AppState& state);

enum class ShortcutRole { record, command };

// A settings error when `text` is a key that types, alone or with Shift (a
// letter, Enter…): grabbed globally it could no longer be typed.
Result<void> refuse_typing_key(std::string_view text, ShortcutRole role);

}  // namespace ulo::app
