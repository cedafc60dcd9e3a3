#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// The router with every command the application serves.
CommandRouter build_command_table();

}  // namespace ulo::app
