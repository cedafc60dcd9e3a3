#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// cleanup_set_key, cleanup_clear_key, cleanup_key_status.
void register_cleanup_commands(CommandRouter& router);

}  // namespace ulo::app
