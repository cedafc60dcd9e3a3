#include "sessions/capture_loop.hpp"

#include <chrono>

namespace ulo::app {
namespace {

using namespace std::chrono_literals;

// How often the loop looks at the stop signal while no block arrives.
constexpr auto stop_poll = 10ms;

}  // namespace

void take_blocks_until_stopped(services::AudioStream& stream, const StopSignal& stop,
                               const std::function<bool(const audio::AudioBlock&)>& on_block) {
  auto receiver = *stream.take_receiver();
  bool stopping = false;
  for (;;) {
    if (!stopping && stop.sent.load()) {
      stream.stop();
      stopping = true;
    }
    if (!receiver.wait_for(stop_poll)) continue;
    auto block = receiver.try_receive();
    if (!block) {
      if (receiver.finished()) break;
      continue;
    }
    if (!on_block(*block)) break;
  }
  stream.stop();
}

}  // namespace ulo::app
