#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// privacy_stats.
void register_privacy_commands(CommandRouter& router);

}  // namespace ulo::app
