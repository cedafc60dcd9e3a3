/*
 * Cuts a text into alternating separators and words. Each pass that finds a word adds one entry to
 * all three vectors, so an index means the same word in each. "Bonjour, toi !" gives the
 * separators "" and ", ", the words "Bonjour" and "toi", and the tail " !".
 */
#include "word_tokens.hpp"

#include "ulo/unicode.hpp"

namespace ulo::text {

WordTokens split_words(std::string_view text) {
  WordTokens tokens;
  const std::u32string points = unicode::decode(text);
  std::size_t i = 0;
  while (i < points.size()) {
    const std::size_t separator_start = i;
    while (i < points.size() && !unicode::is_alphanumeric(points[i])) ++i;
    const std::u32string_view separator(points.data() + separator_start, i - separator_start);
    // Only a text that ends in a separator, or has no word, gets here; one that ends in a word
    // leaves the tail empty.
    if (i == points.size()) {
      tokens.tail = unicode::encode(separator);
      break;
    }
    const std::size_t word_start = i;
    while (i < points.size() && unicode::is_alphanumeric(points[i])) ++i;
    const std::u32string_view word(points.data() + word_start, i - word_start);
    tokens.separators.push_back(unicode::encode(separator));
    tokens.written.push_back(unicode::encode(word));
    tokens.lower.push_back(unicode::to_lower_utf8(word));
  }
  return tokens;
}

}  // namespace ulo::text
