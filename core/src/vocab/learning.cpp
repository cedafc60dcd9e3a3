/*
 * Finds words worth adding to the vocabulary, in two ways. detect_new_terms looks for repetition
 * over many texts: collect_stats groups words by lower-case form, qualifies judges each group and
 * preferred_form picks its spelling. terms_from_edit compares two versions of one text and accepts
 * a new word at its first appearance if its characters make it stand out. Both cut texts with
 * cut_into_words and leave out stop words and terms already known, whatever their case.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "tables.hpp"
#include "term_words.hpp"
#include "ulo/unicode.hpp"
#include "ulo/vocab.hpp"

namespace ulo::vocab {
namespace {

constexpr std::size_t minimum_term_length = 3;
constexpr unsigned minimum_occurrences = 3;

std::unordered_set<std::string> lower_set(std::initializer_list<const std::vector<std::string>*> lists) {
  std::unordered_set<std::string> set;
  for (const auto* list : lists) {
    for (const auto& term : *list) set.insert(unicode::to_lower_utf8(unicode::decode(term)));
  }
  return set;
}

bool only_ascii_digits(std::u32string_view word) { return std::ranges::all_of(word, is_ascii_digit); }

bool looks_technical(std::u32string_view word) {
  if (word.find(U'_') != std::u32string_view::npos || std::ranges::any_of(word, is_ascii_digit)) return true;
  const std::size_t period = word.find(U'.');
  // A period counts only with a letter somewhere after it: "main.cpp" looks technical, "fin..."
  // does not.
  return period != std::u32string_view::npos && has_letter(word.substr(period + 1));
}

// `word` must not be empty, because its first character is read; collect_stats ensures this with
// its length test.
void count_word(TermStats& stats, std::u32string_view word, bool at_sentence_start) {
  stats.occurrences += 1;
  if (unicode::is_uppercase(word.front())) {
    stats.capitalised += 1;
    if (!at_sentence_start) stats.capitalised_mid_sentence = true;
  }
  if (looks_technical(word)) stats.technical = true;
  stats.forms[unicode::encode(word)] += 1;
}

bool qualifies(const TermStats& stats) {
  if (stats.occurrences < minimum_occurrences) return false;
  // Whole-number form of "at least 60 % capitalised": 3 of 5 gives 15 >= 15 and passes, 2 of 5
  // gives 10 and fails. One capital inside a sentence is also required, since at a sentence start
  // any word may have one. Technical words skip both tests.
  return stats.technical || (stats.capitalised_mid_sentence && stats.capitalised * 5 >= stats.occurrences * 3);
}

// The most frequent written form; on a tie, a capitalised one.
std::string preferred_form(const TermStats& stats) {
  const std::string* best = nullptr;
  unsigned best_count = 0;
  bool best_capitalised = false;
  for (const auto& [form, count] : stats.forms) {
    const bool capitalised = unicode::is_uppercase(unicode::decode(form).front());
    if (best == nullptr || count > best_count || (count == best_count && capitalised && !best_capitalised)) {
      best = &form;
      best_count = count;
      best_capitalised = capitalised;
    }
  }
  // Needs at least one form. count_word records one with each occurrence, and qualifies has
  // already asked for several.
  return *best;
}

std::unordered_map<std::string, TermStats> collect_stats(const std::vector<std::string>& texts,
                                                         const std::unordered_set<std::string>& known,
                                                         const HallucinationCheck& is_hallucination) {
  std::unordered_map<std::string, TermStats> stats;
  for (const auto& text : texts) {
    // The check is optional; when it is empty, every text is counted.
    if (is_hallucination && is_hallucination(text)) continue;
    bool at_sentence_start = true;
    for (auto& [word, ends_sentence] : cut_into_words(text)) {
      // Runs before the tests that skip words, so skipped ones still move the sentence state on.
      // In "Fin. Le Kestrel", "Le" takes the sentence start and "Kestrel" counts as mid-sentence.
      const bool starts_sentence = std::exchange(at_sentence_start, ends_sentence);
      while (!word.empty() && word.back() == U'.') word.pop_back();
      // Measured after the final periods are gone, so "ab." has two characters and is skipped.
      if (word.size() < minimum_term_length || only_ascii_digits(word)) continue;
      std::string lower = unicode::to_lower_utf8(word);
      if (is_stop_word(lower) || known.contains(lower)) continue;
      count_word(stats[std::move(lower)], word, starts_sentence);
    }
  }
  return stats;
}

}  // namespace

std::vector<std::string> detect_new_terms(const std::vector<std::string>& texts,
                                          const std::vector<std::string>& vocabulary,
                                          const std::vector<std::string>& denylist,
                                          const HallucinationCheck& is_hallucination) {
  const auto known = lower_set({&vocabulary, &denylist});
  struct Qualified {
    std::string term;
    unsigned occurrences;
  };
  std::vector<Qualified> qualified;
  for (const auto& [lower, stats] : collect_stats(texts, known, is_hallucination)) {
    if (qualifies(stats)) qualified.push_back({preferred_form(stats), stats.occurrences});
  }
  // The groups come from a hash map in no fixed order. Comparing the terms on equal counts makes
  // the order repeatable, and with it the choice of terms that fit under max_learned_terms.
  std::ranges::sort(qualified, [](const Qualified& a, const Qualified& b) {
    return a.occurrences != b.occurrences ? a.occurrences > b.occurrences : a.term < b.term;
  });
  std::vector<std::string> terms;
  for (std::size_t i = 0; i < qualified.size() && i < max_learned_terms; ++i) terms.push_back(qualified[i].term);
  return terms;
}

std::vector<std::string> terms_from_edit(std::string_view old_text, std::string_view new_text,
                                         const std::vector<std::string>& vocabulary) {
  // Held in lower case, so an edit that only changes capitals, such as "kestrel" to "Kestrel",
  // teaches nothing.
  std::unordered_set<std::string> old_words;
  for (const auto& [word, ends_sentence] : cut_into_words(old_text)) old_words.insert(unicode::to_lower_utf8(word));
  const auto known = lower_set({&vocabulary});

  std::vector<std::string> learned;
  std::unordered_set<std::string> seen;
  for (const auto& [word, ends_sentence] : cut_into_words(new_text)) {
    if (word.empty()) continue;
    std::string lower = unicode::to_lower_utf8(word);
    // Inserting into `seen` comes first, so a word is judged once, by its first appearance in the
    // new text, and `learned` holds no duplicates.
    if (!seen.insert(lower).second || old_words.contains(lower) || known.contains(lower)) continue;
    // has_letter keeps out plain numbers such as "2024", which would pass the digit test below.
    if (word.size() < minimum_term_length || is_stop_word(lower) || !has_letter(word)) continue;
    const bool distinctive = std::ranges::any_of(word, [](char32_t c) {
      return unicode::is_uppercase(c) || c == U'.' || c == U'_' || is_ascii_digit(c);
    });
    if (distinctive) learned.push_back(unicode::encode(word));
  }
  return learned;
}

}  // namespace ulo::vocab
