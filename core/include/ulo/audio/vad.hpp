#pragma once
// Where speech starts and ends in a 16 kHz mono recording, and how much of it
// is voiced. Pure functions: no state, no failure.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ulo::audio::vad {

inline constexpr std::size_t kSpeechFrameSamples = 320;     // 20 ms
inline constexpr std::size_t kSpeechMarginSamples = 4'000;  // 250 ms on each side
inline constexpr std::size_t kMinTrimSamples = 640;         // two frames
inline constexpr std::size_t kVoicedStretchSamples = 1'600; // 100 ms
inline constexpr std::size_t kVoicedStretchMs = 100;
// Less voiced audio than this is not recognised: a model would only invent text.
inline constexpr std::size_t kMinVoicedMs = 250;

// The half-open sample range [start, end) to keep.
struct SpeechBounds {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const SpeechBounds&) const = default;
};

// The 20 ms frames whose level says speech, plus 250 ms on each side, clipped
// to the recording. Recordings under 640 samples, or without any speech
// frame, are kept whole.
SpeechBounds speech_bounds(std::span<const std::int16_t> recording);

// The number of 100 ms stretches (the last one may be shorter) louder than
// near silence. Multiply by kVoicedStretchMs for a duration.
std::size_t voiced_stretches(std::span<const std::int16_t> recording);

}  // namespace ulo::audio::vad
