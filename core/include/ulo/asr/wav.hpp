#pragma once
// A recording as a WAV file in memory: 16 kHz, mono, signed 16-bit PCM,
// the one format every recognition server reads without conversion.

#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::asr {

// The 44-byte RIFF header followed by the samples, little-endian.
std::string wav_file(std::span<const std::int16_t> samples);

// The samples of a file wav_file() wrote; none for any other layout.
std::optional<std::vector<std::int16_t>> wav_samples(std::string_view file);

}  // namespace ulo::asr
