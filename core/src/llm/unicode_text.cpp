/*
 * Measures and slices UTF-8 text by code point and strips one matching pair of quotes from around
 * an answer. Slicing results are views into the caller's buffer, so that buffer must outlive them.
 */
#include "ulo/llm/unicode_text.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include <unicode/utf8.h>

#include "ulo/unicode.hpp"

namespace ulo::llm {
namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

std::string_view trim(std::string_view text) { return unicode::trim(text); }

std::size_t char_count(std::string_view text) {
  const auto* bytes = bytes_of(text);
  // ICU's U8 macros work with 32-bit signed offsets, hence the narrowing; U8_NEXT advances
  // `offset`, and an ill-formed sequence still moves it forward and counts as one.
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

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kQuotePairs{{
    {"\"", "\""},
    {"'", "'"},
    {"«", "»"},
    {"“", "”"},
}};

bool is_wrapped_in_quotes(std::string_view text) {
  // A lone `"` would otherwise match as both opener and closer, and unwrap_answer would subtract
  // its size twice.
  if (char_count(text) <= 1) return false;
  const auto first = first_char(text);
  const auto last = last_char(text);
  for (const auto& [open, close] : kQuotePairs) {
    if (first == open && last == close) return true;
  }
  return false;
}

}  // namespace

std::string_view unwrap_answer(std::string_view answer) {
  const auto trimmed = trim(answer);
  if (!is_wrapped_in_quotes(trimmed)) return trimmed;
  const auto open = first_char(trimmed).size();
  const auto close = last_char(trimmed).size();
  // Sizes are in bytes: `«ok»` is 6 bytes with 2-byte quotes, leaving substr(2, 2), `ok`. One pair
  // is removed, so nested quotes stay.
  return trim(trimmed.substr(open, trimmed.size() - open - close));
}

}  // namespace ulo::llm
