#pragma once
// At the stop of a dictation, whether a live segment still being recognised
// should be abandoned and recognised again together with the tail.
//
// A recognition's time follows its encoder context, which never goes below
// about 10 s of audio: two short recognitions cost nearly twice one that
// covers both. When the model is slower than speech, finishing the segment
// and then the tail can take longer than starting over on both at once. Long
// contexts cost more than their length (attention): past about 20 s together,
// starting over rarely pays.

#include <chrono>
#include <cstddef>

namespace ulo::asr {

struct SegmentInFlight {
  std::size_t samples = 0;                // its length, 16 kHz
  std::chrono::milliseconds elapsed{0};   // since its recognition started
  // Whether its encoder has run. The encoder cannot be interrupted: until it
  // has run, abandoning would still wait for it, then start over.
  bool encoded = false;
};

// Recognition time per encoder frame of a short context, on this machine
// and model.
struct RecognitionSpeed {
  double ms_per_frame = 0;
};

// The encoder's work for a context of `context` frames, in frames of a short
// context.
double context_work(int context);

// Expected time to recognise `samples` (16 kHz).
std::chrono::milliseconds expected_recognition(std::size_t samples, RecognitionSpeed speed);

// True when abandoning the segment and recognising it with the tail is
// expected to give the text clearly sooner than letting it finish and then
// recognising the tail, and the model is slower than speech on the segment.
bool abandon_segment_at_stop(const SegmentInFlight& segment, std::size_t tail_samples, RecognitionSpeed speed);

// The speed a finished recognition of `samples` that took `elapsed` shows.
RecognitionSpeed measured_speed(std::size_t samples, std::chrono::milliseconds elapsed);

}  // namespace ulo::asr
