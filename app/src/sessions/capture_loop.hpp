#pragma once
// The recording loop shared by dictations and command mode: takes every block
// of a capture until it ends, stopping the capture once the stop signal is
// sent (the blocks it queued before that are still taken).

#include <functional>

#include "services/audio_stream.hpp"
#include "services/warm_microphone.hpp"
#include "sessions/dictation_worker.hpp"
#include "ulo/audio/format.hpp"

namespace ulo::app {

// `on_block` returns false to end the recording early.
void take_blocks_until_stopped(services::AudioStream& stream, StopSignal& stop,
                               const std::function<bool(const audio::AudioBlock&)>& on_block);

// A dictation's loop: once the stop is sent, the blocks queued by then are
// taken and the capture is left running, for the microphone to keep open or
// to stop. The capture ending (its device lost) ends the loop too.
void take_blocks_until_stop(services::OpenCapture& capture, StopSignal& stop,
                            const std::function<bool(const audio::AudioBlock&)>& on_block);

}  // namespace ulo::app
