/*
 * Converts audio between floats, raw device bytes and WAV files. Encoding turns float samples into
 * the bytes of a chosen sample format. Loading goes through a WAV file's chunks, finds its format
 * and its data, and hands the data on unconverted, described by channel count, rate and sample
 * format. Numbers are read and written in the host's byte order, which fits WAV on little-endian
 * machines.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "file_audio_host.hpp"

namespace ulo::platform {
namespace {

template <typename T>
void append(std::vector<std::byte>& out, T value) {
  const auto raw = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
  out.insert(out.end(), raw.begin(), raw.end());
}

// Clamping first keeps loud samples from overflowing the integer type. For U8, with scale 127 and
// offset 128, -1.0 gives 1, 0.0 gives 128 and 1.0 gives 255.
template <typename T>
T scaled(float sample, double scale, double offset = 0.0) {
  const double clamped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
  return static_cast<T>(std::lround(clamped * scale + offset));
}

// Copied with memcpy because a chunk may start at an address not aligned for the type.
std::uint32_t read_u32(const std::byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::uint16_t read_u16(const std::byte* at) {
  std::uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

struct WavFormat {
  std::uint16_t encoding = 0;  // 1 PCM, 3 IEEE float
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
};

// A bit depth without a case leaves its switch and ends in the error at the bottom.
std::expected<SampleFormat, std::string> sample_format_of(const WavFormat& wav) {
  if (wav.encoding == 1) {
    switch (wav.bits) {
      case 8: return SampleFormat::U8;
      case 16: return SampleFormat::I16;
      case 24: return SampleFormat::I24;
      case 32: return SampleFormat::I32;
    }
  } else if (wav.encoding == 3) {
    switch (wav.bits) {
      case 32: return SampleFormat::F32;
      case 64: return SampleFormat::F64;
    }
  }
  return std::unexpected(fmt::format("unsupported WAV encoding {} with {} bits", wav.encoding, wav.bits));
}

// The caller guarantees at least 16 bytes. The extensible form keeps the real encoding in the
// first two bytes of its sub-format, at offset 24, hence the check for 26.
WavFormat parse_fmt(const std::byte* chunk, std::uint32_t size) {
  WavFormat wav{read_u16(chunk), read_u16(chunk + 2), read_u32(chunk + 4), read_u16(chunk + 14)};
  constexpr std::uint16_t kExtensible = 0xFFFE;
  if (wav.encoding == kExtensible && size >= 26) wav.encoding = read_u16(chunk + 24);
  return wav;
}

}  // namespace

std::vector<std::byte> encode_samples(std::span<const float> samples, SampleFormat format) {
  std::vector<std::byte> out;
  out.reserve(samples.size() * sample_format_bytes(format));
  for (const float sample : samples) {
    switch (format) {
      case SampleFormat::F32: append(out, sample); break;
      case SampleFormat::F64: append(out, static_cast<double>(sample)); break;
      case SampleFormat::I8: append(out, scaled<std::int8_t>(sample, 127.0)); break;
      case SampleFormat::U8: append(out, scaled<std::uint8_t>(sample, 127.0, 128.0)); break;
      case SampleFormat::I16: append(out, scaled<std::int16_t>(sample, 32'767.0)); break;
      case SampleFormat::U16: append(out, scaled<std::uint16_t>(sample, 32'767.0, 32'768.0)); break;
      case SampleFormat::I32: append(out, scaled<std::int32_t>(sample, 2'147'483'647.0)); break;
      // Formats without a case get zero bytes of their width, so the output length still matches
      // the sample count.
      default: out.insert(out.end(), sample_format_bytes(format), std::byte{0});
    }
  }
  return out;
}

std::expected<VirtualInput, std::string> load_wav_input(const std::filesystem::path& path, std::string name) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(fmt::format("cannot open {}", path.string()));
  std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const std::byte*>(raw.data());
  if (raw.size() < 12 || std::memcmp(raw.data(), "RIFF", 4) != 0 || std::memcmp(raw.data() + 8, "WAVE", 4) != 0) {
    return std::unexpected(fmt::format("{} is not a WAV file", path.string()));
  }
  std::optional<WavFormat> wav;
  std::span<const std::byte> samples;
  for (std::size_t at = 12; at + 8 <= raw.size();) {
    const std::uint32_t size = read_u32(data + at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps `body` within the file, so the subtraction cannot wrap, and no sum
    // with an untrue `size` is formed.
    if (size > raw.size() - body) {
      return std::unexpected(fmt::format("{}: the `{}` chunk declares {} bytes, {} are present", path.string(),
                                         std::string(raw.data() + at, 4), size, raw.size() - body));
    }
    if (std::memcmp(raw.data() + at, "fmt ", 4) == 0 && size >= 16) wav = parse_fmt(data + body, size);
    if (std::memcmp(raw.data() + at, "data", 4) == 0) samples = {data + body, size};
    // Chunks are padded to an even length: a 5-byte body at offset 20 puts the next header at 26.
    at = body + size + (size & 1u);
  }
  // Zero channels would make `frame_bytes` zero and the division below invalid.
  if (!wav || wav->channels == 0) return std::unexpected(fmt::format("{} has no usable format chunk", path.string()));
  const auto format = sample_format_of(*wav);
  if (!format) return std::unexpected(format.error());
  VirtualInput input;
  input.name = std::move(name);
  input.config = {wav->channels, wav->sample_rate, *format};
  const std::size_t frame_bytes = wav->channels * sample_format_bytes(*format);
  // Drops an incomplete last frame: 10 bytes of 16-bit stereo, 4 bytes a frame, leave 8. Without a
  // data chunk the input is empty.
  input.bytes.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / frame_bytes * frame_bytes));
  return input;
}

}  // namespace ulo::platform
