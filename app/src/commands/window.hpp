#pragma once

namespace ulo::app {

class CommandRouter;

// Showing and hiding the windows, and the overlay's own commands.
void register_window_commands(CommandRouter& router);

}  // namespace ulo::app
