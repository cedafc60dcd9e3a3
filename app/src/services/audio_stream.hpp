#pragma once
// One microphone capture: a thread named "ulo-voice-audio" opens the device
// and keeps its stream alive; the device callback conditions what it delivers
// into AudioBlocks and sends them to the block queue. Failures after the start
// are logged, reported to open(), and leave the consumer an empty, closed
// queue.

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "services/audio_block_queue.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/audio_host.hpp"

namespace ulo::services {

struct CaptureSignals;

class AudioStream {
 public:
  // Without a name, the default input device. Returns at once; fails only when
  // the capture thread cannot be spawned.
  static Result<AudioStream> start(std::shared_ptr<platform::AudioHost> host, std::optional<std::string> device_name);
  // start(), then waits until the device streams: a device that cannot be
  // opened fails with its error (audio-device kind).
  static Result<AudioStream> open(std::shared_ptr<platform::AudioHost> host, std::optional<std::string> device_name);

  AudioStream(AudioStream&&) noexcept;
  AudioStream& operator=(AudioStream&&) noexcept;
  // Stops the capture, as stop() does.
  ~AudioStream();

  // Waits until a started stream's device streams: a device that cannot be
  // opened fails with its error (audio-device kind), also when asked again.
  Result<void> wait_until_streaming();

  // The consumer's end of the block queue; can be taken once.
  std::optional<BlockReceiver> take_receiver();

  // Asks the capture thread to release the device, without waiting; the queue
  // closes once it has. Safe from any thread while the stream is alive.
  void request_stop();

  // Signals the capture thread and waits until it has released the device.
  // Blocks already queued stay receivable.
  void stop();

 private:
  AudioStream(std::shared_ptr<CaptureSignals> signals, BlockReceiver receiver, std::thread thread);

  std::shared_ptr<CaptureSignals> signals_;
  std::optional<BlockReceiver> receiver_;
  std::thread thread_;
};

}  // namespace ulo::services
