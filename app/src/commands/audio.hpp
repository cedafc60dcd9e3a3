#pragma once

#include <memory>

#include "commands/router.hpp"
#include "ulo/platform/audio_host.hpp"

namespace ulo::app {

struct AudioContext {
  // The system's audio as start-up chose it (a test may replace it).
  const std::shared_ptr<platform::AudioHost>& audio;
};

// list_input_devices, default_input_device, list_microphones.
void register_audio_commands(CommandRouter& router, AudioContext context);

}  // namespace ulo::app
