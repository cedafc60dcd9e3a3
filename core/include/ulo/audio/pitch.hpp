#pragma once
// Fundamental frequency of one block of 16 kHz mono audio (YIN-style).

#include <cstdint>
#include <optional>
#include <span>

namespace ulo::audio::pitch {

// The f0 in Hz, within 65 to 1,000 Hz; nullopt for quiet blocks, blocks under
// 250 samples and blocks without a clear period.
std::optional<float> detect_f0(std::span<const std::int16_t> block);

}  // namespace ulo::audio::pitch
