#pragma once
// `register_recording_shortcut`, `register_command_shortcut` and
// `unregister_recording_shortcut`: the shortcut page puts the keys back or
// silences them while it captures a new one. None of them saves settings.

#include "commands/router.hpp"
#include "shortcuts/registration.hpp"
#include "ulo/platform/desktop_capabilities.hpp"

namespace ulo::app {

struct ShortcutsContext {
  ShortcutServices shortcuts;
  // Where the desktop owns the keys, the ones it really fires.
  const platform::LiveGrants& grants;
};

void register_shortcut_commands(CommandRouter& router, ShortcutsContext context);

}  // namespace ulo::app
