/*
 * Turns 16 random bytes into the 36-character lower-case text of a version 4 UUID, or passes on
 * the error of the random source.
 */
#include "ulo/uuid.hpp"

#include <array>
#include <cstddef>

#include "ulo/random.hpp"

namespace ulo {

std::expected<std::string, std::string> random_uuid_v4() {
  std::array<std::byte, 16> bytes{};
  if (auto filled = fill_random(bytes); !filled) return std::unexpected(filled.error());
  // The mask clears the old high bits first: 0xff becomes 0x4f.
  bytes[6] = (bytes[6] & std::byte{0x0f}) | std::byte{0x40};  // version 4
  bytes[8] = (bytes[8] & std::byte{0x3f}) | std::byte{0x80};  // variant 10
  constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    const auto value = std::to_integer<unsigned>(bytes[i]);
    text.push_back(hex[value >> 4]);
    text.push_back(hex[value & 0x0f]);
  }
  return text;
}

}  // namespace ulo
