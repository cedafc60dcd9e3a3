#pragma once

namespace ulo::app {

class CommandRouter;

// command_mode_start, command_mode_stop, command_mode_is_running.
void register_command_mode_commands(CommandRouter& router);

}  // namespace ulo::app
