/*
 * Answers three yes/no questions about a single word by looking it up in fixed lists; digit groups
 * are the one case settled without a list. The comparison is exact, so "La" is not found where
 * "la" is. The lists overlap: "de", "d", "du" and "des" are both determiners and noun complements,
 * and "un" and "une" are both determiners and number words, so one answer does not exclude
 * another.
 */
#include "spoken_words.hpp"

#include <algorithm>

namespace ulo::text {
namespace {

// Elided "l" and "d" stand without their apostrophe, the shape split_words gives them: "l'eau" is
// cut into "l" and "eau".
constexpr std::string_view determiners[] = {
    "le",  "la",    "les",  "l",     "un",     "une",    "des",     "du",     "de",     "d",      "ce",  "cet",
    "cette", "ces", "mon",  "ma",    "mes",    "ton",    "ta",      "tes",    "son",    "sa",     "ses", "notre",
    "nos", "votre", "vos",  "leur",  "leurs",  "quel",   "quelle",  "quels",  "quelles", "chaque", "aucun",
    "aucune", "au", "aux",  "à",     "en",     "sans",   "avec",    "sur",    "par",
};

constexpr std::string_view number_words[] = {
    "zéro",     "zero",    "un",      "une",      "deux",     "trois",    "quatre",    "cinq",     "six",
    "sept",     "huit",    "neuf",    "dix",      "onze",     "douze",    "treize",    "quatorze", "quinze",
    "seize",    "vingt",   "vingts",  "trente",   "quarante", "cinquante", "soixante", "septante", "huitante",
    "octante",  "nonante", "cent",    "cents",    "mille",    "million",  "millions",  "milliard", "milliards",
};

constexpr std::string_view noun_complements[] = {"de", "d", "du", "des"};

bool is_in(const auto& words, std::string_view word) { return std::ranges::find(words, word) != std::end(words); }

}  // namespace

bool is_determiner(std::string_view word) { return is_in(determiners, word); }

bool is_number_word(std::string_view word) {
  // all_of holds for an empty range, so without the first test an empty word would count as a
  // number. "1984" passes here; "12h" goes on to the list and fails.
  if (!word.empty() && std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; })) return true;
  return is_in(number_words, word);
}

bool continues_a_noun(std::string_view word) { return is_in(noun_complements, word); }

}  // namespace ulo::text
