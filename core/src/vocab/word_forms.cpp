/*
 * Reduces words to forms that can be compared and measures how far apart two of them are.
 * normalize_word folds case and French accents and drops punctuation; consonant_skeleton takes
 * that result and keeps only a rough consonant pattern; bounded_levenshtein counts the edits
 * between two normalized words. "Kiosque" becomes "kiosque" and then "ksk", the same skeleton as
 * "casque".
 */
#include "word_forms.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "ulo/unicode.hpp"

namespace ulo::vocab {
namespace {

char32_t fold_french_accent(char32_t c) {
  switch (c) {
    case U'à': case U'â': case U'ä': return U'a';
    case U'ç': return U'c';
    case U'è': case U'é': case U'ê': case U'ë': return U'e';
    case U'î': case U'ï': return U'i';
    case U'ô': case U'ö': return U'o';
    case U'ù': case U'û': case U'ü': return U'u';
    default: return c;
  }
}

bool is_ascii_alphanumeric(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

char32_t skeleton_letter(char32_t c) {
  switch (c) {
    case U'c': case U'k': case U'q': return U'k';
    case U'g': case U'j': return U'j';
    case U's': case U'z': return U's';
    case U'v': case U'w': return U'v';
    default: return c;
  }
}

}  // namespace

std::u32string normalize_word(std::u32string_view word) {
  std::u32string out;
  out.reserve(word.size());
  for (char32_t original : word) {
    // Lower-casing comes first because the accent table lists only lower-case letters: "É" becomes
    // "é", then "e".
    const char32_t c = fold_french_accent(unicode::first_of_lower(original));
    if (c < 0x80) {
      if (is_ascii_alphanumeric(c)) out.push_back(c);
    } else if (c > 0xA9 && unicode::is_alphanumeric(c)) {
      out.push_back(c);
    }
  }
  return out;
}

std::u32string consonant_skeleton(std::u32string_view normalized) {
  std::u32string out;
  for (char32_t c : normalized) {
    // "h" and "y" are dropped along with the vowels.
    if (std::u32string_view(U"aehiouy").find(c) != std::u32string_view::npos) continue;
    const char32_t mapped = skeleton_letter(c);
    // Compares mapped letters after the vowels are gone, so repeats merge even across a vowel:
    // "cocon" gives "kn".
    if (out.empty() || out.back() != mapped) out.push_back(mapped);
  }
  return out;
}

// Returns the edit distance, or limit + 1 for anything greater, so a caller learns that the limit
// was passed but not by how much.
std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  const std::size_t beyond = limit + 1;
  const std::size_t difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // Each edit changes the length by at most one, so the difference in length is a lower bound for
  // the distance.
  if (difference > limit) return beyond;
  // Only cells within `limit` of the diagonal can stay within the limit, so
  // each row computes that band alone; cells just outside it read as `beyond`.
  // Words are short: the rows live on the stack unless a word is not.
  constexpr std::size_t stack_row = 48;
  std::array<std::size_t, stack_row> previous_on_stack;
  std::array<std::size_t, stack_row> current_on_stack;
  std::vector<std::size_t> previous_on_heap;
  std::vector<std::size_t> current_on_heap;
  std::span<std::size_t> previous(previous_on_stack.data(), b.size() + 2);
  std::span<std::size_t> current(current_on_stack.data(), b.size() + 2);
  if (b.size() + 2 > stack_row) {
    previous_on_heap.resize(b.size() + 2);
    current_on_heap.resize(b.size() + 2);
    previous = previous_on_heap;
    current = current_on_heap;
  }
  std::ranges::fill(previous, beyond);
  std::ranges::fill(current, beyond);
  // Row 0 is the cost of building a prefix of `b` from nothing: j insertions.
  for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // With a limit of 2, row 5 covers columns 3 to 7, cut off at the length of `b`.
    const std::size_t low = i > limit ? i - limit : 1;
    const std::size_t high = std::min(b.size(), i + limit);
    // Column 0 stands for deleting the first i letters of `a`. Once the band has moved away from
    // it, the cell left of the band must read as out of reach.
    current[low - 1] = low == 1 ? std::min(i, beyond) : beyond;
    std::size_t row_minimum = current[low - 1];
    for (std::size_t j = low; j <= high; ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution, beyond});
      row_minimum = std::min(row_minimum, current[j]);
    }
    current[high + 1] = beyond;
    // Each cell builds on the row above or on its left neighbour and never costs less, so once a
    // whole row is over the limit no later row can come back under it.
    if (row_minimum > limit) return beyond;
    // Swaps the two views, not the cells. After the last row `previous` therefore holds the
    // result; with an empty `a` it is still row 0, which gives the length of `b`.
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace ulo::vocab
