#pragma once
// The level of one block as the live meter shows it: RMS and peak on a 0..1
// scale (full scale 32,767) and the pitch when there is one.

#include <cstdint>
#include <optional>
#include <span>

namespace ulo::audio {

struct BlockLevels {
  float rms = 0.0f;
  float peak = 0.0f;
  std::optional<float> f0;
};

BlockLevels block_levels(std::span<const std::int16_t> block);

}  // namespace ulo::audio
