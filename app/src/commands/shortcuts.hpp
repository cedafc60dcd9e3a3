#pragma once
// `register_recording_shortcut`, `register_command_shortcut` and
// `unregister_recording_shortcut`: the shortcut page puts the keys back or
// silences them while it captures a new one. None of them saves settings.

#include "commands/router.hpp"

namespace ulo::app {

void register_shortcut_commands(CommandRouter& router);

}  // namespace ulo::app
