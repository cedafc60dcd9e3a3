/*
 * Answers questions about single words from fixed tables: the value of a number word, or whether a
 * word belongs to a list. The number checks build on the two value tables and add the multipliers,
 * which have no entry of their own. Matching is exact, so callers must pass lower-cased words.
 */
#include "word_lists.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ulo::itn {
namespace {

// Stops at 16 because French builds 17 to 19 from "dix" and a unit. Having "dix" to "seize" here
// lets the readers form 70 to 76 and 90 to 96 by adding to 60 or 80.
constexpr std::array<std::pair<std::string_view, unsigned>, 18> units{{
    {"zero", 0}, {"un", 1},       {"une", 1},      {"deux", 2},    {"trois", 3},   {"quatre", 4},
    {"cinq", 5}, {"six", 6},      {"sept", 7},     {"huit", 8},    {"neuf", 9},    {"dix", 10},
    {"onze", 11}, {"douze", 12},  {"treize", 13},  {"quatorze", 14}, {"quinze", 15}, {"seize", 16},
}};

// Stops at 60, as the readers compose the seventies, eighties and nineties from other words.
constexpr std::array<std::pair<std::string_view, unsigned>, 5> tens{{
    {"vingt", 20}, {"trente", 30}, {"quarante", 40}, {"cinquante", 50}, {"soixante", 60},
}};

constexpr std::array<std::string_view, 10> top_level_domains{"com", "fr",  "net", "org", "io",
                                                             "dev", "app", "co",  "eu",  "ai"};

// "ai" and "eu" are also top-level domains. The lists don't conflict, as this one is about the
// first word of a domain and the other about a later label. The declared size must match the list:
// too large a number would add empty words to the set.
constexpr std::array<std::string_view, 116> domain_stop_words{
    "le",      "la",       "les",      "un",      "une",     "des",      "du",       "de",     "au",
    "aux",     "ce",       "cet",      "cette",   "ces",     "mon",      "ton",      "son",    "ma",
    "ta",      "sa",       "mes",      "tes",     "ses",     "nos",      "vos",      "notre",  "votre",
    "leur",    "leurs",    "quel",     "quelle",  "quels",   "quelles",  "chaque",   "tout",   "toute",
    "tous",    "toutes",   "autre",    "autres",  "meme",    "memes",    "tel",      "telle",  "petit",
    "petite",  "grand",    "grande",   "gros",    "grosse",  "bon",      "bonne",    "beau",   "belle",
    "premier", "premiere", "deuxieme", "second",  "seconde", "dernier",  "derniere", "nouveau", "nouvelle",
    "en",      "sur",      "sous",     "dans",    "par",     "pour",     "avec",     "sans",   "chez",
    "vers",    "entre",    "apres",    "avant",   "et",      "ou",       "mais",     "donc",   "car",
    "ni",      "or",       "que",      "qui",     "dont",    "si",       "ne",       "pas",    "plus",
    "moins",   "tres",     "bien",     "mal",     "je",      "tu",       "il",       "elle",   "on",
    "nous",    "vous",     "ils",      "elles",   "se",      "ai",       "as",       "eu",     "est",
    "sont",    "ont",      "etait",    "sera",    "suis",    "point",    "arobase",  "virgule",
};

// Every word is checked against these at each position, so they are hashed.
template <std::size_t N>
std::optional<unsigned> look_up(const std::array<std::pair<std::string_view, unsigned>, N>& table,
                                std::string_view word) {
  // Built once per instantiation from the first table passed, and instantiations differ only by N.
  // The tables have 18 and 5 entries and so get a map each; another table of either size would
  // share the existing map and get its answers.
  static const std::unordered_map<std::string_view, unsigned> map(table.begin(), table.end());
  // Nine is the length of the longest entry, "cinquante"; longer words skip the hashing. A longer
  // entry would need a higher limit.
  if (word.size() > 9) return std::nullopt;
  const auto found = map.find(word);
  return found == map.end() ? std::nullopt : std::optional<unsigned>(found->second);
}

}  // namespace

std::optional<unsigned> unit_value(std::string_view word) { return look_up(units, word); }

std::optional<unsigned> tens_value(std::string_view word) { return look_up(tens, word); }

bool may_start_number(std::string_view word) {
  // all_of is true for an empty range, so without this an empty word would pass as digits.
  if (word.empty()) return false;
  if (std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; })) return true;
  // The lookups count by whether a value is present, not by the value, so "zero" passes too.
  return word == "cent" || word == "cents" || word == "mille" || unit_value(word) || tens_value(word);
}

bool is_number_word(std::string_view word) {
  // These words can continue a number but not begin one, which is why may_start_number leaves them
  // out.
  return may_start_number(word) || is_any_of(word, {"vingts", "million", "millions"});
}

bool is_top_level_domain(std::string_view word) {
  return std::ranges::find(top_level_domains, word) != top_level_domains.end();
}

bool is_domain_stop_word(std::string_view word) {
  // The set holds views into string literals, which live as long as the program.
  static const std::unordered_set<std::string_view> set(domain_stop_words.begin(), domain_stop_words.end());
  return set.contains(word);
}

bool is_any_of(std::string_view word, std::initializer_list<std::string_view> candidates) {
  return std::ranges::find(candidates, word) != candidates.end();
}

}  // namespace ulo::itn
