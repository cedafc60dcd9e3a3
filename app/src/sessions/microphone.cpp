#include "sessions/microphone.hpp"

#include <algorithm>

#include "state/app_state.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/sound_server.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::audio";

bool server_has(const std::string& id) {
  const auto sources = platform::list_sound_sources();
  return sources && std::ranges::any_of(*sources, [&](const auto& source) { return source.id == id; });
}

}  // namespace

Result<services::AudioStream> open_microphone(AppState& state) {
  const auto chosen = state.settings.read([](const VoiceSettings& settings) { return settings.input_device; });
  if (!chosen || !state.platform.sound_server) return services::AudioStream::open(state.platform.audio, std::nullopt);
  if (server_has(*chosen)) {
    state.microphone.present();
    return services::AudioStream::open(state.platform.sound_server, *chosen);
  }
  if (state.microphone.newly_missing(*chosen)) {
    log::warn(target, "the chosen microphone is missing: recording from the default one", {{"microphone", *chosen}});
    state.events.emit("microphone:missing", {{"id", *chosen}});
  }
  return services::AudioStream::open(state.platform.audio, std::nullopt);
}

}  // namespace ulo::app
