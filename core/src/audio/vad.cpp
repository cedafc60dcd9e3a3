/*
 * Locates speech in a recording by loudness alone, comparing the RMS of short pieces with fixed
 * thresholds. speech_bounds gives the range from the first loud frame to the last, widened by a
 * margin, and voiced_stretches counts the loud stretches.
 */
#include "ulo/audio/vad.hpp"

#include <algorithm>
#include <cmath>

#include "ulo/audio/format.hpp"

namespace ulo::audio::vad {
namespace {

constexpr double kSpeechFrameRms = 0.009999999310821295;
constexpr double kVoicedStretchRms = 0.012000000569969416;

// Needs at least one sample, as it divides by the count.
double rms(std::span<const std::int16_t> samples) {
  double sum = 0.0;
  for (const std::int16_t sample : samples) {
    const double x = static_cast<float>(sample) / kFullScale;
    sum += x * x;
  }
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

SpeechBounds speech_bounds(std::span<const std::int16_t> recording) {
  const std::size_t n = recording.size();
  const SpeechBounds whole{0, n};
  if (n < kMinTrimSamples) return whole;
  std::size_t first = n;
  std::size_t last = 0;
  // Incomplete frames at the end are not measured, though the margin may take them in.
  for (std::size_t start = 0; start + kSpeechFrameSamples <= n; start += kSpeechFrameSamples) {
    if (rms(recording.subspan(start, kSpeechFrameSamples)) < kSpeechFrameRms) continue;
    first = std::min(first, start);
    last = start;
  }
  // With no loud frame the whole recording is kept, not an empty range.
  if (first == n) return whole;
  // Comparing before subtracting keeps the unsigned start from wrapping below zero.
  return {first > kSpeechMarginSamples ? first - kSpeechMarginSamples : 0,
          std::min(last + kSpeechFrameSamples + kSpeechMarginSamples, n)};
}

std::size_t voiced_stretches(std::span<const std::int16_t> recording) {
  std::size_t count = 0;
  for (std::size_t start = 0; start < recording.size(); start += kVoicedStretchSamples) {
    const auto length = std::min(kVoicedStretchSamples, recording.size() - start);
    if (rms(recording.subspan(start, length)) > kVoicedStretchRms) ++count;
  }
  return count;
}

}  // namespace ulo::audio::vad
