#pragma once
// Unicode helpers shared by the text steps, backed by ICU's property data.
//
// Ill-formed UTF-8 never reaches the text steps as bytes: decoding replaces
// every maximal ill-formed subsequence with U+FFFD REPLACEMENT CHARACTER (the
// W3C/WHATWG practice), so each step works on well-formed text and its output
// is always well-formed UTF-8.

#include <string>
#include <string_view>

namespace ulo::unicode {

inline constexpr char32_t replacement_character = U'\uFFFD';

bool is_valid_utf8(std::string_view text);
// Code points of `text`, ill-formed sequences replaced as described above.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
void append_utf8(std::string& out, char32_t code_point);
// `text` itself when it is well-formed, else the replaced copy.
std::string to_valid_utf8(std::string_view text);

// Stepping through well-formed UTF-8 by byte offset.
char32_t code_point_at(std::string_view text, std::size_t offset);
std::size_t next_code_point(std::string_view text, std::size_t offset);

// `text` without White_Space code points at either end; an ill-formed byte
// counts as text and stops the trim.
std::string_view trim(std::string_view text);

bool is_alphabetic(char32_t c);
// General category N (Nd, Nl, No).
bool is_numeric(char32_t c);
bool is_alphanumeric(char32_t c);
bool is_white_space(char32_t c);
bool is_uppercase(char32_t c);

// Full (language-independent) lower-case mapping of one code point; a few
// characters map to more than one (U+0130 gives "i" and U+0307).
void append_lower(std::u32string& out, char32_t c);
// The first code point of that mapping.
char32_t first_of_lower(char32_t c);
std::u32string to_lower(std::u32string_view text);
std::string to_lower_utf8(std::u32string_view text);
// The simple title-case mapping: the form of a letter that starts a sentence.
char32_t to_title(char32_t c);

}  // namespace ulo::unicode
