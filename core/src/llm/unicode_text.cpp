#include "ulo/llm/unicode_text.hpp"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ulo::llm {
namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

std::string_view trim(std::string_view text) {
  const auto* bytes = bytes_of(text);
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 code_point;
    U8_NEXT(bytes, next, length, code_point);
    if (code_point < 0 || !u_isUWhiteSpace(code_point)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 code_point;
    U8_PREV(bytes, start, previous, code_point);
    if (code_point < 0 || !u_isUWhiteSpace(code_point)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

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
