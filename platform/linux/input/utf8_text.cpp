/*
 * Converts between UTF-8, code points and Latin-1; utf8_to_latin1 relies on decode_utf8 to reject
 * malformed input.
 */
#include "utf8_text.hpp"

#include <unicode/utf8.h>

namespace ulo::platform::x11 {

std::optional<std::vector<char32_t>> decode_utf8(std::string_view text) {
  std::vector<char32_t> points;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 point = 0;
    // Advances `offset` past the sequence and makes `point` negative if it is malformed; one such
    // sequence rejects the whole text.
    U8_NEXT(bytes, offset, length, point);
    if (point < 0) return std::nullopt;
    points.push_back(static_cast<char32_t>(point));
  }
  return points;
}

std::optional<std::string> utf8_to_latin1(std::string_view text) {
  const auto points = decode_utf8(text);
  if (!points) return std::nullopt;
  std::string latin1;
  for (const auto point : *points) {
    // Latin-1 bytes equal their code points, so nothing above 0xFF fits.
    if (point > 0xFF) return std::nullopt;
    latin1.push_back(static_cast<char>(point));
  }
  return latin1;
}

std::string latin1_to_utf8(std::string_view text) {
  std::string utf8;
  for (const unsigned char byte : text) {
    if (byte < 0x80) {
      utf8.push_back(static_cast<char>(byte));
    } else {
      // Two bytes carry the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
      utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return utf8;
}

}  // namespace ulo::platform::x11
