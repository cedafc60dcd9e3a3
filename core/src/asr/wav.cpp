#include "ulo/asr/wav.hpp"

#include "ulo/asr/decoding.hpp"

namespace ulo::asr {
namespace {

void put_u16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, static_cast<std::uint16_t>(value & 0xffff));
  put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::string wav_file(std::span<const std::int16_t> samples) {
  constexpr std::uint16_t channels = 1;
  constexpr std::uint16_t bits = 16;
  constexpr std::uint16_t block_align = channels * bits / 8;
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * block_align);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);  // size of the format chunk
  put_u16(out, 1);   // PCM
  put_u16(out, channels);
  put_u32(out, static_cast<std::uint32_t>(kSampleRate));
  put_u32(out, static_cast<std::uint32_t>(kSampleRate) * block_align);
  put_u16(out, block_align);
  put_u16(out, bits);
  out += "data";
  put_u32(out, data_bytes);
  for (const auto sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
  return out;
}

}  // namespace ulo::asr
