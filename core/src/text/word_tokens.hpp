#pragma once
// A text as words (maximal runs of letters and digits) and the separators
// around them, each word also lower-cased.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::text {

struct WordTokens {
  // separators[i] stands before word i (separators[0] is what precedes the
  // first word); the tail follows the last word.
  std::vector<std::string> separators;
  std::vector<std::string> written;
  std::vector<std::string> lower;
  std::string tail;

  std::size_t size() const { return written.size(); }
  // What follows word i: the next separator, or the tail after the last word.
  const std::string& after(std::size_t i) const { return i + 1 < size() ? separators[i + 1] : tail; }
};

// `text` must be well-formed UTF-8.
WordTokens split_words(std::string_view text);

}  // namespace ulo::text
