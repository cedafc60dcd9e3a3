#pragma once
// Comparison forms of a word: the accent-folded normalised form and its
// consonant skeleton. Used for matching only, never written out.

#include <string>
#include <string_view>

namespace ulo::vocab {

// Lower-case (first code point of the full mapping), fold the French accents,
// keep letters and digits, drop everything else.
std::u32string normalize_word(std::u32string_view word);

// Vowels, h and y dropped, look-alike consonants merged, no letter twice in a row.
std::u32string consonant_skeleton(std::u32string_view normalized);

// Character edit distance, or `limit + 1` as soon as it must exceed `limit`.
std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t limit);

}  // namespace ulo::vocab
