#include "word_forms.hpp"

#include <algorithm>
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

char32_t first_lower(char32_t c) {
  std::u32string lowered;
  unicode::append_lower(lowered, c);
  return lowered.empty() ? c : lowered.front();
}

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
    const char32_t c = fold_french_accent(first_lower(original));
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
    if (std::u32string_view(U"aehiouy").find(c) != std::u32string_view::npos) continue;
    const char32_t mapped = skeleton_letter(c);
    if (out.empty() || out.back() != mapped) out.push_back(mapped);
  }
  return out;
}

std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t limit) {
  const std::size_t difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (difference > limit) return limit + 1;
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    std::size_t row_minimum = current[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      row_minimum = std::min(row_minimum, current[j]);
    }
    if (row_minimum > limit) return limit + 1;
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], limit + 1);
}

}  // namespace ulo::vocab
