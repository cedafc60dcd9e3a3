#pragma once
// One microphone capture: a thread named "ulo-voice-audio" opens the device
// and keeps its stream alive; the device callback conditions what it delivers
// into AudioBlocks and sends them to the block queue. Failures after the start
// are only logged: the consumer then sees an empty, closed queue.

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "services/audio_block_queue.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/audio_host.hpp"

namespace ulo::services {

struct StopSignal;

class AudioStream {
 public:
  // Without a name, the default input device. Returns at once; fails only when
  // the capture thread cannot be spawned.
  static Result<AudioStream> start(std::shared_ptr<platform::AudioHost> host, std::optional<std::string> device_name);

  AudioStream(AudioStream&&) noexcept;
  AudioStream& operator=(AudioStream&&) noexcept;
  // Stops the capture, as stop() does.
  ~AudioStream();

  // The consumer's end of the block queue; can be taken once.
  std::optional<BlockReceiver> take_receiver();

  // Signals the capture thread and waits until it has released the device.
  // Blocks already queued stay receivable.
  void stop();

 private:
  AudioStream(std::shared_ptr<StopSignal> stop, BlockReceiver receiver, std::thread thread);

  std::shared_ptr<StopSignal> stop_;
  std::optional<BlockReceiver> receiver_;
  std::thread thread_;
};

}  // namespace ulo::services
