#pragma once
// The recording side of a dictation: every audio block is metered, kept,
// and, with live transcription, the recording is cut at pauses into segments
// recognised in the background: one at a time on the local model, side by
// side on a server, committed in recording order either way.

#include <cstdint>
#include <future>
#include <vector>

#include "services/whisper_local.hpp"
#include "sessions/cut_planner.hpp"
#include "sessions/dictation_worker.hpp"
#include "sessions/recording.hpp"
#include "ulo/audio/format.hpp"

namespace ulo::app {

class LiveCleanup;

// The whole recording so far as one recognition request.
TranscribeRequest transcribe_request(const SessionSnapshot& snapshot, std::vector<std::int16_t> samples);

// A recognition whose crash becomes an error value.
Result<Transcript> recognise(const Recogniser& recogniser, const TranscribeRequest& request);

class Segmenter {
 public:
  Segmenter(const DictationPorts& ports, const WorkerContext& context, Recording& recording, LiveCleanup* cleanup)
      : ports_(ports), context_(context), recording_(recording), cleanup_(cleanup),
        planner_(context.snapshot.live_transcription) {}

  // False once the recording reached the safety cap: capture must end.
  bool on_block(const audio::AudioBlock& block);

 private:
  void start_segment(const Cut& cut);
  static void recognise_segment(const DictationPorts& ports, const WorkerContext& context, Recording& recording,
                                LiveCleanup* cleanup, const Cut& cut, std::vector<std::int16_t> samples,
                                const std::shared_future<void>& previous);

  const DictationPorts& ports_;
  const WorkerContext& context_;
  Recording& recording_;
  LiveCleanup* cleanup_;
  CutPlanner planner_;
};

}  // namespace ulo::app
