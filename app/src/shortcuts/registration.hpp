#pragma once
// Registering the recording and command shortcuts with the hotkey service.
// Every pass starts by removing all registrations.

#include <string>

#include "ulo/error.hpp"

namespace ulo::app {

struct AppState;

Result<void> register_shortcuts(AppState& state, const std::string& record_text, const std::string& command_text,
                                bool command_enabled);

// Removes both shortcuts until the next registration pass.
Result<void> unregister_shortcuts(AppState& state);

// Copies the three shortcut fields under the read lock, then registers them.
Result<void> register_shortcuts_from_settings(AppState& state);

}  // namespace ulo::app
