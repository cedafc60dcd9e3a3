#pragma once
// The command table, each group given the services it uses out of the
// application state.

#include "commands/router.hpp"

namespace ulo::app {

struct AppState;

// The router with every command the application serves.
CommandRouter build_command_table(AppState& state);

}  // namespace ulo::app
