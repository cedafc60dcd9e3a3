#pragma once
// Correction of a transcript against the user's vocabulary: a word that is
// close enough to exactly one vocabulary word is replaced by it.

#include <string>
#include <string_view>
#include <vector>

namespace ulo::vocab_correct {

// One usable word of the vocabulary, prepared for comparison.
struct VocabCandidate {
  std::string written;
  std::u32string normalized;
  std::u32string key;  // consonant skeleton of `normalized`
  // Mixed case or inner punctuation, and long enough to be corrected towards.
  bool distinctive = false;
};

// One candidate per vocabulary word of at least four characters, first
// occurrence of each normalised form only.
std::vector<VocabCandidate> build_candidates(const std::vector<std::string>& vocabulary);

// Never fails. Ill-formed UTF-8 in the text or the vocabulary comes out as U+FFFD.
std::string correct(std::string_view text, const std::vector<std::string>& vocabulary);

}  // namespace ulo::vocab_correct
