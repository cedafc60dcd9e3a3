#pragma once
// The session worker of one dictation: it records from the default
// microphone, cuts and recognises segments while the user speaks, and once
// stopped recognises the tail, runs the text steps and the cleanup, and
// inserts the text.

#include <atomic>
#include <cstdint>
#include <memory>

#include "sessions/dictation_types.hpp"
#include "sessions/session_ports.hpp"
#include "sessions/stop_signal.hpp"
#include "ulo/error.hpp"

namespace ulo::app {

// The capture asked for at the press, before the rest of the start-up; the
// worker takes it out.
using PressCapture = std::shared_ptr<Result<services::WarmStart>>;

struct WorkerContext {
  SessionSnapshot snapshot;
  std::uint64_t epoch = 0;
  std::shared_ptr<StopSignal> stop;
  std::shared_ptr<std::atomic<bool>> cancelled;
  PressCapture capture;
};

// Blocks for the whole dictation; run it on a thread of its own.
Result<DictationResult> run_dictation_worker(const DictationPorts& ports, const WorkerContext& context);

// "transcription:partial", sent only while the overlay still belongs to `epoch`.
void send_partial(const SessionOverlay& overlay, EventBus& events, std::uint64_t epoch, const std::string& text);

}  // namespace ulo::app
