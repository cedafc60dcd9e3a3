/*
 * Wraps ICU to check, trim, decode and encode text, to classify characters and to map their case,
 * working between UTF-8 strings and single code points. Ill-formed input is not an error: decode
 * and append_utf8 put replacement_character in its place, and to_valid_utf8 uses that round trip
 * as its repair. Lower-casing of whole texts runs through append_lower because one character may
 * become several. The functions share no state.
 */
#include "ulo/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace ulo::unicode {

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    // U8_NEXT moves the offset by at least one byte even on ill-formed input, which it reports as
    // a negative c, so the loop always ends.
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

// The result is a view into `text` and lives no longer than its bytes. An ill-formed sequence
// stops the trimming at its side and stays in the result.
std::string_view trim(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    // Reads ahead on a copy, so `start` moves only once the character has proved to be white
    // space.
    int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  // When the text is all white space, `start` has already reached the end, this loop does not run
  // and the result is empty.
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough room for the result.
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    out.push_back(c < 0 ? replacement_character : static_cast<char32_t>(c));
  }
  return out;
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(code_point), error);
  if (error) {
    // ICU reports an error for surrogates and for values above 0x10FFFF. The recursion stops after
    // one step because replacement_character can itself be encoded.
    append_utf8(out, replacement_character);
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  return encode(decode(text));
}

// `offset` must lie below text.size(), since the first byte is read without a bounds check, and
// should be the start of a character: from the middle of one the result is replacement_character.
char32_t code_point_at(std::string_view text, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto position = static_cast<int32_t>(offset);
  UChar32 c = 0;
  U8_NEXT(bytes, position, static_cast<int32_t>(text.size()), c);
  return c < 0 ? replacement_character : static_cast<char32_t>(c);
}

std::size_t next_code_point(std::string_view text, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto position = static_cast<int32_t>(offset);
  // Steps over the same kind of unit that code_point_at reads, so the two can be used in turn to
  // walk a text. Here too `offset` must lie below the size.
  U8_FWD_1(bytes, position, static_cast<int32_t>(text.size()));
  return static_cast<std::size_t>(position);
}

bool is_alphabetic(char32_t c) {
  // Setting bit 0x20 folds "A" (0x41) onto "a" (0x61). A neighbour such as "[" (0x5B) becomes "{"
  // (0x7B) and stays outside the range.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  // The mask covers all three number categories, so "²" and "Ⅳ" count as numeric along with
  // decimal digits. Use an ASCII test where only 0 to 9 will do.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_uppercase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

void append_lower(std::u32string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    return;
  }
  // Most characters (lower-case letters, marks, symbols) map to themselves;
  // asking the property first avoids a string conversion per character.
  if (c > 0x10FFFF || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
    out.push_back(c);
    return;
  }
  UChar source[2];
  int32_t source_length = 0;
  // The macro does no range check; the test against 0x10FFFF above keeps its write within the two
  // units of `source`.
  U16_APPEND_UNSAFE(source, source_length, static_cast<UChar32>(c));
  // Full mappings are at most three code points long.
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t lowered_length = u_strToLower(lowered, 8, source, source_length, "", &status);
  if (U_FAILURE(status)) {
    // If the string conversion fails, the simple one-to-one mapping still yields one character, so
    // nothing is lost from the text.
    out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    return;
  }
  for (int32_t i = 0; i < lowered_length;) {
    UChar32 unit = 0;
    U16_NEXT(lowered, i, lowered_length, unit);
    out.push_back(static_cast<char32_t>(unit));
  }
}

// Gives exactly one code point for each one passed in, dropping the rest of a longer mapping.
// Callers such as normalize_word can then work character by character.
char32_t first_of_lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c > 0x10FFFF || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) return c;
  std::u32string lowered;
  append_lower(lowered, c);
  return lowered.empty() ? c : lowered.front();
}

std::u32string to_lower(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) append_lower(out, c);
  return out;
}

std::string to_lower_utf8(std::u32string_view text) { return encode(to_lower(text)); }

char32_t to_title(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(u_totitle(static_cast<UChar32>(c)));
}

}  // namespace ulo::unicode
