#pragma once
// The recording side of a dictation: every audio block is metered, kept,
// and, with live transcription, the recording is cut at pauses into segments
// recognised in the background: one at a time on the local model, side by
// side on a server, committed in recording order either way.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "services/whisper_local.hpp"
#include "sessions/cut_planner.hpp"
#include "sessions/dictation_worker.hpp"
#include "ulo/audio/format.hpp"

namespace ulo::app {

class LiveCleanup;

// Shared by the worker, the segmenter and the segment recognitions.
struct RecordingState {
  RecordingState() { samples.reserve(480'000); }

  std::mutex samples_mutex;
  std::vector<std::int16_t> samples;
  // Samples before this position are recognised; only segments move it.
  std::atomic<std::uint64_t> committed{0};
  std::mutex texts_mutex;
  std::vector<std::string> committed_texts;
  // Segment recognitions running (the recogniser says how many may).
  std::atomic<std::size_t> in_flight{0};
  // The end of the last segment started; the next one starts there while
  // others are in flight, else at the committed position.
  std::size_t cut_end = 0;  // segmenter only
  std::mutex pending_mutex;
  std::vector<std::future<void>> pending;
  // Resolved once the last segment started has committed its text or given
  // up: segments recognised side by side commit in recording order.
  std::shared_future<void> last_commit;  // under pending_mutex

  // The segment being recognised, so the stop can abandon it, and the speed
  // the last finished one showed (0: none yet).
  struct LiveSegment {
    std::size_t from = 0;
    std::size_t to = 0;
    std::chrono::steady_clock::time_point started;
    std::shared_ptr<Abandoning> abandon;
  };
  std::mutex segment_mutex;
  std::optional<LiveSegment> live_segment;
  double ms_per_frame = 0;

  // Timing of the live segment: its recognition starts now (returns its
  // abandon flag); it ended, recognised or not.
  std::shared_ptr<Abandoning> segment_started();
  void segment_ended(std::size_t length, bool recognised);

  // Waits for every segment recognition started so far, in order.
  void wait_for_segments();
};

// The whole recording so far as one recognition request.
TranscribeRequest transcribe_request(const SessionSnapshot& snapshot, std::vector<std::int16_t> samples);

// A recognition whose crash becomes an error value.
Result<Transcript> recognise(const Recogniser& recogniser, const TranscribeRequest& request);

class Segmenter {
 public:
  Segmenter(const DictationPorts& ports, const WorkerContext& context, RecordingState& recording, LiveCleanup* cleanup)
      : ports_(ports), context_(context), recording_(recording), cleanup_(cleanup),
        planner_(context.snapshot.live_transcription) {}

  // False once the recording reached the safety cap: capture must end.
  bool on_block(const audio::AudioBlock& block);

 private:
  void start_segment(const Cut& cut);
  std::size_t cut_basis() const;
  static void recognise_segment(const DictationPorts& ports, const WorkerContext& context, RecordingState& recording,
                                LiveCleanup* cleanup, const Cut& cut, std::vector<std::int16_t> samples,
                                const std::shared_future<void>& previous);

  const DictationPorts& ports_;
  const WorkerContext& context_;
  RecordingState& recording_;
  LiveCleanup* cleanup_;
  CutPlanner planner_;
};

}  // namespace ulo::app
