#pragma once
// The settings as the application stored them, for commands that run
// without an instance.

#include <expected>
#include <string>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

// The defaults when nothing is stored yet.
std::expected<VoiceSettings, std::string> stored_settings();

}  // namespace ulo::app
