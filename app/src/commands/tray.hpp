#pragma once
// The tray panel's buttons, and moving a window by a page's drag handle.

#include "commands/router.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

class TrayPanel;

struct TrayContext {
  TrayPanel& panel;
  platform::WindowShell& shell;
};

void register_tray_commands(CommandRouter& router, TrayContext context);

}  // namespace ulo::app
