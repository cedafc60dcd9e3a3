#pragma once
// The one audio format after capture: mono, 16 kHz, signed 16-bit, cut into
// blocks of 100 ms. Consumers that need floats divide by kFullScale.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ulo::audio {

inline constexpr std::uint32_t kSampleRate = 16'000;
inline constexpr std::size_t kBlockSamples = 1'600;
inline constexpr float kFullScale = 32'767.0f;

// Exactly kBlockSamples samples.
using AudioBlock = std::vector<std::int16_t>;

// trunc(clamp(x, -1, 1) * 32767); NaN becomes silence (its conversion to an
// integer would be undefined).
inline std::int16_t to_sample(float x) {
  if (!(x == x)) return 0;
  const float clamped = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
  return static_cast<std::int16_t>(clamped * kFullScale);
}

}  // namespace ulo::audio
