#include "sessions/capture_loop.hpp"

#include <atomic>
#include <chrono>

namespace ulo::app {
namespace {

// How soon a stop is noticed between two blocks.
constexpr std::chrono::milliseconds kStopSlice{20};

}  // namespace

void take_blocks_until_stop(services::OpenCapture& capture, StopSignal& stop,
                            const std::function<bool(const audio::AudioBlock&)>& on_block) {
  std::atomic<bool> stopped{false};
  stop.when_sent([&stopped] { stopped.store(true); });
  bool wanted = true;
  while (wanted && !stopped.load() && !capture.blocks.finished()) {
    if (!capture.blocks.wait_for(kStopSlice)) continue;
    while (wanted) {
      auto block = capture.blocks.try_receive();
      if (!block) break;
      wanted = on_block(*block);
    }
  }
  stop.forget();
  // What was heard before the stop belongs to this dictation.
  while (wanted) {
    auto block = capture.blocks.try_receive();
    if (!block) break;
    wanted = on_block(*block);
  }
}

}  // namespace ulo::app
