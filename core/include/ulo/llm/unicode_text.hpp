#pragma once
// Small UTF-8 measures used by the prompt and the answer rules: white space is
// Unicode's White_Space property, lengths are counted in code points.

#include <cstddef>
#include <string_view>

namespace ulo::llm {

// `text` without Unicode white space at either end.
std::string_view trim(std::string_view text);

// The number of code points (an invalid byte counts as one).
std::size_t char_count(std::string_view text);

// The bytes of the first and of the last code point; empty for empty text.
std::string_view first_char(std::string_view text);
std::string_view last_char(std::string_view text);

// A model answer trimmed, and freed of one pair of quotes wrapped around all
// of it (" ", ' ', « », “ ”), then trimmed again.
std::string_view unwrap_answer(std::string_view answer);

}  // namespace ulo::llm
