#pragma once
// The recording loop shared by dictations and command mode: takes every block
// of a capture until the stop signal is sent, then the blocks queued by then;
// the capture is left running, for its owner to keep open or to stop. The
// capture ending (its device lost) ends the loop too.

#include <functional>

#include "services/warm_microphone.hpp"
#include "sessions/stop_signal.hpp"
#include "ulo/audio/format.hpp"

namespace ulo::app {

// `on_block` returns false to end the recording early.
void take_blocks_until_stop(services::OpenCapture& capture, StopSignal& stop,
                            const std::function<bool(const audio::AudioBlock&)>& on_block);

}  // namespace ulo::app
