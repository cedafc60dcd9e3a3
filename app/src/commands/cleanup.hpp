#pragma once

#include <string_view>

#include "commands/router.hpp"

namespace ulo::app {

// cleanup_set_key, cleanup_clear_key, cleanup_key_status.
void register_cleanup_commands(CommandRouter& router);

// Checks the typed Anthropic key and stores it trimmed (cleanup_set_key).
Result<Json> set_anthropic_key(std::string_view typed, AppState& state);

}  // namespace ulo::app
