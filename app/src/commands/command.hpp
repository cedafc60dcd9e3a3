#pragma once

namespace ulo::app {

class CommandRouter;
class CommandSession;

struct CommandModeContext {
  CommandSession& session;
};

// command_mode_start, command_mode_stop, command_mode_is_running.
void register_command_mode_commands(CommandRouter& router, CommandModeContext context);

}  // namespace ulo::app
