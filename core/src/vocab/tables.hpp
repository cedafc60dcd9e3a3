#pragma once
// Tables shared by vocabulary correction and both learning rules.

#include <array>
#include <string_view>

namespace ulo::vocab {

// French then English function words, compared with the lower-cased word
// (accents included).
bool is_stop_word(std::string_view lower_word);

// Tried in this order; the first that matches wins ("qu'" after "jusqu'").
inline constexpr std::array<std::u32string_view, 13> elision_prefixes{
    U"jusqu'", U"lorsqu'", U"puisqu'", U"quoiqu'", U"qu'", U"l'", U"d'",
    U"j'",     U"n'",      U"s'",      U"t'",      U"m'", U"c'"};

// Letters the recogniser confuses at the start of a word: j/g, c/k/q, s/z,
// v/w, i/y. Two first letters are interchangeable when their keys are equal
// (a letter outside the groups is its own key).
char32_t first_letter_group_key(char32_t first);

}  // namespace ulo::vocab
