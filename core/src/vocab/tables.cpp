/*
 * Answers whether a lower-cased word is too common to be corrected or learned, and which group of
 * look-alikes a first letter belongs to. The Matcher files candidates under the group key and
 * searches with the key of the word's own first letter, so a word in "k" also meets candidates in
 * "c" and "q".
 */
#include "tables.hpp"

#include <unordered_set>

namespace ulo::vocab {
namespace {

// The size is written out and has to change with the list: an extra entry does not compile, a
// missing one leaves an empty view that would make the empty word a stop word.
constexpr std::array<std::string_view, 123> stop_words{
    "alors",  "après",   "aussi",  "autre",   "avec",   "avoir", "bien",  "ceci",  "cela",   "cette",
    "comme",  "comment", "dans",   "deux",    "donc",   "elle",  "elles", "entre", "était",  "être",
    "faire",  "fait",    "ici",    "leurs",   "mais",   "même",  "moins", "mon",   "mes",    "non",
    "nos",    "notre",   "nous",   "oui",     "par",    "parce", "pas",   "peu",   "plus",   "pour",
    "puis",   "quand",   "que",    "quel",    "quelle", "qui",   "quoi",  "sans",  "ses",    "son",
    "sous",   "sur",     "tes",    "ton",     "tous",   "tout",  "tres",  "très",  "trois",  "une",
    "vos",    "votre",   "vous",   "about",   "after",  "also",  "and",   "any",   "are",    "but",
    "can",    "could",   "for",    "from",    "get",    "got",   "have",  "her",   "him",    "his",
    "how",    "into",    "just",   "like",    "more",   "much",  "not",   "now",   "off",    "out",
    "over",   "she",     "some",   "than",    "that",   "the",   "their", "them",  "then",   "there",
    "these",  "they",    "this",   "those",   "through", "too",  "under", "use",   "used",   "was",
    "way",    "were",    "what",   "when",    "where",  "which", "who",   "why",   "will",   "with",
    "would",  "you",     "your",
};

}  // namespace

bool is_stop_word(std::string_view lower_word) {
  // Built on the first call and kept. Its views point into stop_words, which lasts as long as the
  // program.
  static const std::unordered_set<std::string_view> set(stop_words.begin(), stop_words.end());
  return set.contains(lower_word);
}

// Expects a lower-case letter, as normalized words have; a capital "G" would be its own key and
// not meet "j".
char32_t first_letter_group_key(char32_t first) {
  switch (first) {
    case U'j': case U'g': return U'j';
    case U'c': case U'k': case U'q': return U'k';
    case U's': case U'z': return U's';
    case U'v': case U'w': return U'v';
    case U'i': case U'y': return U'i';
    default: return first;
  }
}

}  // namespace ulo::vocab
