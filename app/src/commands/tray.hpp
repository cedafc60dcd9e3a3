#pragma once
// The tray panel's buttons, and moving a window by a page's drag handle.

#include "commands/router.hpp"

namespace ulo::app {

void register_tray_commands(CommandRouter& router);

}  // namespace ulo::app
