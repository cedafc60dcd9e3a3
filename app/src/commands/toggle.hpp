#pragma once
// `toggle_recording` and `toggle_command_mode`: the shortcuts' toggle for
// desktops where the app cannot see keys itself (a Wayland desktop binds
// `ulo-voice toggle` in its own shortcut settings). Both queue the event
// behind any key event already waiting and return at once.

#include "commands/router.hpp"

namespace ulo::app {

class HotkeyDispatcherSlot;

struct ToggleContext {
  // The key loop the toggles are queued on; empty until start-up installs it.
  HotkeyDispatcherSlot& dispatcher;
};

void register_toggle_commands(CommandRouter& router, ToggleContext context);

}  // namespace ulo::app
