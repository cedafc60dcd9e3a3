#include "sessions/capture_loop.hpp"

namespace ulo::app {

void take_blocks_until_stopped(services::AudioStream& stream, StopSignal& stop,
                               const std::function<bool(const audio::AudioBlock&)>& on_block) {
  auto receiver = *stream.take_receiver();
  // The capture closes the queue once stopped; the blocks it queued before
  // that are still taken.
  stop.when_sent([&stream] { stream.request_stop(); });
  while (auto block = receiver.receive()) {
    if (!on_block(*block)) break;
  }
  stop.forget();
  stream.stop();
}

}  // namespace ulo::app
