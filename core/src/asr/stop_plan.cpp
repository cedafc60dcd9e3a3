#include "ulo/asr/stop_plan.hpp"

#include <algorithm>
#include <cmath>

#include "ulo/asr/decoding.hpp"

namespace ulo::asr {
namespace {

constexpr std::size_t kSamplesPerMs = 16;
// Attention compares every encoder frame with every other: a frame costs
// more as the context grows, by about a third at the full context.
constexpr double kAttentionFrames = 4'000;
// Abandoning throws work away on a prediction: it must win by this much.
constexpr double kRequiredGain = 0.85;

// The full context (0) is what recordings of 25 s and more use.
int frames(std::size_t samples) {
  const int context = audio_ctx(samples);
  return context == 0 ? kFullAudioContext : context;
}

double work(std::size_t samples) { return context_work(frames(samples)); }

}  // namespace

double context_work(int context) {
  const double frames = context;
  return frames * (1 + frames / kAttentionFrames);
}

std::chrono::milliseconds expected_recognition(std::size_t samples, RecognitionSpeed speed) {
  return std::chrono::milliseconds(std::llround(speed.ms_per_frame * work(samples)));
}

bool abandon_segment_at_stop(const SegmentInFlight& segment, std::size_t tail_samples, RecognitionSpeed speed) {
  if (!segment.encoded || speed.ms_per_frame <= 0 || segment.samples == 0 || tail_samples == 0) return false;
  const auto segment_time = expected_recognition(segment.samples, speed);
  const bool slower_than_speech = segment_time.count() > static_cast<long long>(segment.samples / kSamplesPerMs);
  if (!slower_than_speech) return false;
  const auto remaining = std::max(segment_time - segment.elapsed, std::chrono::milliseconds(0));
  const auto finish_then_tail = remaining + expected_recognition(tail_samples, speed);
  const auto together = expected_recognition(segment.samples + tail_samples, speed);
  return static_cast<double>(together.count()) < kRequiredGain * static_cast<double>(finish_then_tail.count());
}

RecognitionSpeed measured_speed(std::size_t samples, std::chrono::milliseconds elapsed) {
  return {static_cast<double>(elapsed.count()) / work(samples)};
}

}  // namespace ulo::asr
