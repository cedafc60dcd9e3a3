#include "ulo/llm/unicode_text.hpp"

#include <cstdint>

#include <unicode/utf8.h>

#include "ulo/unicode.hpp"

namespace ulo::llm {
namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

std::string_view trim(std::string_view text) { return unicode::trim(text); }

std::size_t char_count(std::string_view text) {
  const auto* bytes = bytes_of(text);
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t count = 0;
  for (std::int32_t offset = 0; offset < length; ++count) {
    UChar32 code_point;
    U8_NEXT(bytes, offset, length, code_point);
  }
  return count;
}

std::string_view first_char(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t end = 0;
  if (length > 0) U8_FWD_1(bytes_of(text), end, length);
  return text.substr(0, static_cast<std::size_t>(end));
}

std::string_view last_char(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = length;
  if (length > 0) U8_BACK_1(bytes_of(text), 0, start);
  return text.substr(static_cast<std::size_t>(start));
}

}  // namespace ulo::llm
