#pragma once

#include "shortcuts/registration.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

class CommandRouter;
class CommandSession;
class DictationController;
class OverlayCtl;

struct WindowContext {
  platform::WindowShell& shell;
  OverlayCtl& overlay;
  // The overlay's preview waits while a dictation or command runs.
  DictationController& dictation;
  CommandSession& command_session;
  // Hiding the settings window ends a shortcut capture left open in it.
  ShortcutServices shortcuts;
};

// Showing and hiding the windows, and the overlay's own commands.
void register_window_commands(CommandRouter& router, WindowContext context);

}  // namespace ulo::app
