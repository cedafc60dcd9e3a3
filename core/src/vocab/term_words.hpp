#pragma once
// Cutting texts into the words the learning rules look at.

#include <string>
#include <string_view>
#include <vector>

namespace ulo::vocab {

struct TextWord {
  std::u32string word;  // trimmed; may be empty
  // The raw piece ends a sentence (".", "!", "?", ":" or "…").
  bool ends_sentence = false;
};

// Split at white space; trim from both ends what is neither alphanumeric nor
// ' - . _; trim periods too when the word has no letter at all.
std::vector<TextWord> cut_into_words(std::string_view text);

bool has_letter(std::u32string_view word);
bool is_ascii_digit(char32_t c);

}  // namespace ulo::vocab
