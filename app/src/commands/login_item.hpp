#pragma once
// Starting the application at login, for the settings page.

#include "commands/router.hpp"

namespace ulo::app {

void register_login_item_commands(CommandRouter& router);

}  // namespace ulo::app
