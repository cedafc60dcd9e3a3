#pragma once

#include "commands/router.hpp"

namespace ulo::app {

// list_input_devices, default_input_device, list_microphones.
void register_audio_commands(CommandRouter& router);

}  // namespace ulo::app
