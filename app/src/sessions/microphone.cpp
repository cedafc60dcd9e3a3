/*
 * Opens the chosen microphone, or a default one when none is chosen or the chosen one is not
 * listed. The sound server is preferred where it exists and answers, with the system host as
 * fallback. One function returns as soon as the start is made, the other also waits until audio
 * streams.
 */
#include "sessions/microphone.hpp"

#include <algorithm>

#include "events/event_bus.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/sound_server.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

bool has(const std::vector<platform::SoundSource>& sources, const std::string& id) {
  return std::ranges::any_of(sources, [&](const auto& source) { return source.id == id; });
}

}  // namespace

Result<services::AudioStream> start_microphone(const std::optional<std::string>& chosen, const MicrophoneHosts& hosts,
                                               MissingMicrophone& missing, EventBus& events) {
  // Without a sound server the choice is not looked at, and no missing notice is sent.
  if (!hosts.sound_server) return services::AudioStream::start(hosts.system, std::nullopt);
  const auto sources = platform::list_sound_sources();
  // The server's own default source records within milliseconds; the
  // system's default goes through PortAudio, which probes every ALSA device
  // before it opens one (some 100 ms of speech lost at each press).
  if (!chosen) return services::AudioStream::start(sources ? hosts.sound_server : hosts.system, std::nullopt);
  if (sources && has(*sources, *chosen)) {
    missing.present();
    return services::AudioStream::start(hosts.sound_server, *chosen);
  }
  // A failed listing ends up here too, as if the microphone were absent. The check limits the
  // warning and the event to a newly noticed absence, while the fallback below applies each time.
  if (missing.newly_missing(*chosen)) {
    log::warn(log_targets::audio, "the chosen microphone is missing: recording from the default one",
              {{"microphone", *chosen}});
    events.emit("microphone:missing", {{"id", *chosen}});
  }
  return services::AudioStream::start(hosts.system, std::nullopt);
}

Result<services::AudioStream> open_microphone(const std::optional<std::string>& chosen, const MicrophoneHosts& hosts,
                                              MissingMicrophone& missing, EventBus& events) {
  auto stream = start_microphone(chosen, hosts, missing, events);
  if (!stream) return stream;
  // A device can still fail after a successful start, so callers get either a stream that delivers
  // audio or the error.
  if (auto streaming = stream->wait_until_streaming(); !streaming) return std::unexpected(streaming.error());
  return stream;
}

}  // namespace ulo::app
