#pragma once
// The French words that tell a spoken command from the same words used as
// content. All are lower-case and compared with lower-cased words.

#include <string_view>

namespace ulo::text {

// Articles, possessives, demonstratives and the prepositions that make the
// next word a noun: "la virgule", "un point", "à point", "sans virgule".
bool is_determiner(std::string_view word);

// A word of a spoken number ("deux", "vingts", "mille", "zéro" ...) or a
// group of digits.
bool is_number_word(std::string_view word);

// Words that carry a noun on: "point de vue", "à la ligne du dessous".
bool continues_a_noun(std::string_view word);

}  // namespace ulo::text
