/*
 * Measures one block of samples: its RMS and peak, both scaled by kFullScale, and its pitch if one
 * is found.
 */
#include "ulo/audio/levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ulo/audio/format.hpp"
#include "ulo/audio/pitch.hpp"

namespace ulo::audio {

BlockLevels block_levels(std::span<const std::int16_t> block) {
  if (block.empty()) return {};
  double sum = 0.0;
  int peak = 0;
  for (const std::int16_t sample : block) {
    sum += static_cast<double>(sample) * sample;
    // The magnitude is an int because that of -32768 does not fit in 16 bits.
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  const double rms = std::sqrt(sum / static_cast<double>(block.size())) / kFullScale;
  return {static_cast<float>(rms), static_cast<float>(peak) / kFullScale, pitch::detect_f0(block)};
}

}  // namespace ulo::audio
