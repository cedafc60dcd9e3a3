/*
 * Splits a text into alphanumeric words with the separators before them, and finds dictated
 * domains among those words. tokenize fills parallel vectors with one entry per word, then derives
 * the runs, which bound how far a rule may read. DomainChains works out in one backward pass where
 * the chain from each word ends, so read only has to join the labels. It keeps a reference to the
 * tokens, which must outlive it.
 */
#include "tokens.hpp"

#include <algorithm>

#include "ulo/unicode.hpp"
#include "word_lists.hpp"

namespace ulo::itn {
namespace {

bool is_domain_letter(char32_t c) {
  // Setting bit 0x20 folds ASCII capitals onto small letters, so one range check covers both.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return c >= 0xAA && unicode::is_alphabetic(c);
}

bool is_address_word(std::string_view lower) { return lower == "arobase" || lower == "point"; }

std::size_t count_words(std::u32string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (char32_t c : text) {
    const bool alphanumeric = unicode::is_alphanumeric(c);
    if (alphanumeric && !in_word) ++words;
    in_word = alphanumeric;
  }
  return words;
}

}  // namespace

bool joins_run(std::string_view separator) {
  return !separator.empty() && std::ranges::all_of(separator, [](char c) { return c == ' ' || c == '-'; });
}

TokenizedText tokenize(std::u32string_view text) {
  TokenizedText tokens;
  const std::size_t words = count_words(text);
  tokens.separators.reserve(words);
  tokens.written.reserve(words);
  tokens.lower.reserve(words);
  tokens.domain_shaped.reserve(words);
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t word_start = position;
    while (word_start < text.size() && !unicode::is_alphanumeric(text[word_start])) ++word_start;
    // Only separators are left. position still points at the first of them, so they become the
    // tail.
    if (word_start == text.size()) break;
    std::size_t word_end = word_start;
    while (word_end < text.size() && unicode::is_alphanumeric(text[word_end])) ++word_end;
    const auto word = text.substr(word_start, word_end - word_start);
    tokens.separators.push_back(unicode::encode(text.substr(position, word_start - position)));
    tokens.written.push_back(unicode::encode(word));
    tokens.lower.push_back(unicode::to_lower_utf8(word));
    tokens.domain_shaped.push_back(word.size() > 1 && std::ranges::any_of(word, is_domain_letter));
    position = word_end;
  }
  tokens.tail = unicode::encode(text.substr(position));

  const std::size_t count = tokens.size();
  tokens.run_end.assign(count, count);
  // Goes backwards because a word takes over the run end of the word after it when the separator
  // joins them. "un deux, trois" gives 2, 2, 3: the comma ends the first run.
  for (std::size_t i = count; i-- > 1;) {
    tokens.run_end[i - 1] = joins_run(tokens.separators[i]) ? tokens.run_end[i] : i;
  }
  return tokens;
}

DomainChains::DomainChains(const TokenizedText& tokens)
    : tokens_(tokens), last_top_level_(tokens.size()) {
  // Built backwards: a chain starting at i continues the chain starting at i + 2.
  for (std::size_t i = tokens.size(); i-- > 0;) {
    const std::size_t label = i + 2;
    // Being inside the run at i + 2 also proves that word i + 1 exists, so both lookups are in
    // range.
    const bool linked = label < tokens.run_end[i] && tokens.lower[i + 1] == "point" &&
                        !is_address_word(tokens.lower[label]);
    if (!linked) continue;
    // The furthest top-level label wins: "exemple point co point fr" ends at "fr". In "exemple
    // point fr point test" the last label is no top-level domain, so the chain ends at "fr".
    if (last_top_level_[label]) {
      last_top_level_[i] = last_top_level_[label];
    } else if (is_top_level_domain(tokens.lower[label])) {
      last_top_level_[i] = label;
    }
  }
}

std::optional<DomainChains::Domain> DomainChains::read(std::size_t start) const {
  if (start >= tokens_.size() || is_address_word(tokens_.lower[start])) return std::nullopt;
  const auto last = last_top_level_[start];
  if (!last) return std::nullopt;
  // The count includes the "point" words: a start of 0 and a last label of 4 make five words for
  // three labels.
  Domain domain{tokens_.written[start], *last - start + 1};
  for (std::size_t label = start + 2; label <= *last; label += 2) {
    domain.text += '.';
    domain.text += tokens_.written[label];
  }
  return domain;
}

}  // namespace ulo::itn
