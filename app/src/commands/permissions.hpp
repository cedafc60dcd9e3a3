#pragma once
// What the desktop lets the application do, and the ways to change it.

#include "commands/router.hpp"

namespace ulo::app {

void register_permissions_commands(CommandRouter& router);

}  // namespace ulo::app
