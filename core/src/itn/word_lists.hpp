#pragma once
// The French word lists of the normaliser. All entries are lower-case and
// compared byte for byte with lower-cased words.

#include <optional>
#include <string_view>

namespace ulo::itn {

// "zero" to "seize" (0 to 16), with "un" and "une" both 1.
std::optional<unsigned> unit_value(std::string_view word);
// "vingt" to "soixante".
std::optional<unsigned> tens_value(std::string_view word);
// Only such a word (or a digit group) can start a number, an amount, a year
// or a telephone number.
bool may_start_number(std::string_view word);
// A word that can stand inside a spoken number: a unit, a tens word,
// "vingts", a multiplier, or a group of digits.
bool is_number_word(std::string_view word);
bool is_top_level_domain(std::string_view word);
// Words that never start a dictated domain (articles, pronouns, ...).
bool is_domain_stop_word(std::string_view word);

bool is_any_of(std::string_view word, std::initializer_list<std::string_view> candidates);

}  // namespace ulo::itn
