#pragma once
// The microphone a dictation or a command records from: the one chosen in the
// settings (a sound-server source) when the server has it, else the default
// one: the sound server's when a server answers, else the system's. A chosen microphone that is missing never fails the dictation; the
// user is told once (a WARN line and "microphone:missing") until it is back.

#include <mutex>
#include <optional>
#include <string>

#include "services/audio_stream.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/audio_host.hpp"

namespace ulo::app {

class EventBus;

class MissingMicrophone {
 public:
  // True the first time `id` is found missing since it was last present.
  bool newly_missing(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (reported_ == id) return false;
    reported_ = id;
    return true;
  }
  void present() {
    std::lock_guard lock(mutex_);
    reported_.reset();
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> reported_;
};

// Where microphones are opened: the system's default input, and the sound
// server's sources (none without a server).
struct MicrophoneHosts {
  std::shared_ptr<platform::AudioHost> system;
  std::shared_ptr<platform::AudioHost> sound_server;
};

// `chosen` is the settings' `inputDevice`.
Result<services::AudioStream> open_microphone(const std::optional<std::string>& chosen, const MicrophoneHosts& hosts,
                                              MissingMicrophone& missing, EventBus& events);
// The same microphone, returning as soon as its capture thread runs: the
// device opens meanwhile (AudioStream::wait_until_streaming tells how it went).
Result<services::AudioStream> start_microphone(const std::optional<std::string>& chosen, const MicrophoneHosts& hosts,
                                               MissingMicrophone& missing, EventBus& events);

}  // namespace ulo::app
