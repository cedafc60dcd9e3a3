#pragma once
// A recording as a WAV file in memory: 16 kHz, mono, signed 16-bit PCM,
// the one format every recognition server reads without conversion.

#include <cstdint>
#include <span>
#include <string>

namespace ulo::asr {

// The 44-byte RIFF header followed by the samples, little-endian.
std::string wav_file(std::span<const std::int16_t> samples);

}  // namespace ulo::asr
