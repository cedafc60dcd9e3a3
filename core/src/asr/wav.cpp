/*
 * Converts 16-bit mono samples to a WAV file in memory and back. Both directions share one header
 * builder: the writer puts its result before the samples, while the reader rebuilds the header
 * that the file's size calls for and demands an exact match. Files with extra chunks or another
 * format are therefore rejected.
 */
#include "ulo/asr/wav.hpp"

#include "ulo/asr/decoding.hpp"

namespace ulo::asr {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBits = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;

void put_u16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, static_cast<std::uint16_t>(value & 0xffff));
  put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

std::string header(std::uint32_t data_bytes) {
  std::string out;
  out += "RIFF";
  // The RIFF size leaves out the tag and the size field itself, eight bytes: 44 - 8 = 36, plus the
  // data.
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);  // size of the format chunk
  put_u16(out, 1);   // PCM
  put_u16(out, kChannels);
  put_u32(out, static_cast<std::uint32_t>(kSampleRate));
  put_u32(out, static_cast<std::uint32_t>(kSampleRate) * kBlockAlign);
  put_u16(out, kBlockAlign);
  put_u16(out, kBits);
  out += "data";
  put_u32(out, data_bytes);
  return out;
}

}  // namespace

std::string wav_file(std::span<const std::int16_t> samples) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
  auto out = header(data_bytes);
  out.reserve(kHeaderBytes + data_bytes);
  for (const auto sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
  return out;
}

std::optional<std::vector<std::int16_t>> wav_samples(std::string_view file) {
  // The length test comes first so that the subtraction cannot wrap. A file of exactly 44 bytes
  // passes and gives an empty vector.
  if (file.size() < kHeaderBytes || (file.size() - kHeaderBytes) % kBlockAlign != 0) return std::nullopt;
  const auto data_bytes = file.size() - kHeaderBytes;
  if (file.substr(0, kHeaderBytes) != header(static_cast<std::uint32_t>(data_bytes))) return std::nullopt;
  std::vector<std::int16_t> samples(data_bytes / kBlockAlign);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // As a signed char, a low byte of 0xff would become -1 and overwrite the high byte. The bytes
    // fe ff give 0xfffe, which is -2.
    const auto low = static_cast<unsigned char>(file[kHeaderBytes + 2 * i]);
    const auto high = static_cast<unsigned char>(file[kHeaderBytes + 2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
  return samples;
}

}  // namespace ulo::asr
