#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// get_settings, update_settings, reset_settings.
void register_settings_commands(CommandRouter& router);

}  // namespace ulo::app
