/*
 * One function writes a 44-byte header and then the samples as they lie in memory; the other
 * builds a test signal in the interleaved layout that the first expects. Values go out in the
 * host's byte order, which is WAV's on little-endian machines.
 */
#pragma once
// Writes 16-bit PCM WAV files for tests.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ulo::test {

// `frames` interleaved frames of `channels` samples each.
inline void write_wav(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels,
                      const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The size of all that follows this field: the other 36 header bytes and the samples.
  put32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);  // PCM
  put16(channels);
  put32(rate);
  put32(rate * channels * 2);
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  out.write("data", 4);
  put32(data_bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data_bytes));
}

// Silence, then a 150 Hz tone, then silence, on every channel.
inline std::vector<std::int16_t> tone_in_silence(std::uint32_t rate, std::uint16_t channels, double seconds_each) {
  // Frames in each part: 16,000 Hz and 0.5 seconds give 8,000, so the tone fills frames 8,000 to
  // 15,999.
  const auto part = static_cast<std::size_t>(rate * seconds_each);
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < 3 * part; ++i) {
    const bool loud = i >= part && i < 2 * part;
    const auto value = loud ? static_cast<std::int16_t>(std::sin(2.0 * M_PI * 150.0 * static_cast<double>(i) / rate) * 8'000.0)
                            : std::int16_t{0};
    for (std::uint16_t c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

}  // namespace ulo::test
