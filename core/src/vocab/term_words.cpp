/*
 * Cuts a text at white space and trims each piece to a word, noting whether the raw piece ended a
 * sentence. A piece of pure punctuation gives an empty word instead of vanishing, so in "Oui !
 * Non" the lone "!" still marks the sentence end for the caller.
 */
#include "term_words.hpp"

#include <algorithm>

#include "ulo/unicode.hpp"

namespace ulo::vocab {
namespace {

bool is_kept_in_word(char32_t c) {
  return unicode::is_alphanumeric(c) || c == U'\'' || c == U'-' || c == U'.' || c == U'_';
}

std::u32string_view trim_if(std::u32string_view text, auto&& drop) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

bool ends_sentence(char32_t last) {
  return last == U'.' || last == U'!' || last == U'?' || last == U':' || last == U'…';
}

TextWord trim_piece(std::u32string_view piece) {
  auto word = trim_if(piece, [](char32_t c) { return !is_kept_in_word(c); });
  // With a letter present, periods stay at both ends: ".env" and "fin." are unchanged. "3.5." has
  // none and becomes "3.5".
  if (!has_letter(word)) word = trim_if(word, [](char32_t c) { return c == U'.'; });
  // Looks at the untrimmed piece, whose last character may be a mark the trimming removed, such as
  // "!". The piece must not be empty; cut_into_words passes at least one character.
  return {std::u32string(word), ends_sentence(piece.back())};
}

}  // namespace

bool has_letter(std::u32string_view word) { return std::ranges::any_of(word, unicode::is_alphabetic); }

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::vector<TextWord> cut_into_words(std::string_view text) {
  const std::u32string decoded = unicode::decode(text);
  std::vector<TextWord> words;
  std::size_t position = 0;
  while (position < decoded.size()) {
    if (unicode::is_white_space(decoded[position])) {
      ++position;
      continue;
    }
    std::size_t end = position;
    while (end < decoded.size() && !unicode::is_white_space(decoded[end])) ++end;
    words.push_back(trim_piece(std::u32string_view(decoded).substr(position, end - position)));
    position = end;
  }
  return words;
}

}  // namespace ulo::vocab
