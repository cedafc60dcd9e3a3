#pragma once
// The grammar of spoken formatting commands: which words, at a position of
// the text, are a command and which mark they stand for.

#include <cstddef>
#include <optional>

#include "word_tokens.hpp"

namespace ulo::text {

enum class Mark {
  comma,
  period,
  question,
  exclamation,
  colon,
  semicolon,
  ellipsis,
  line_break,
  paragraph,
  open_quote,
  close_quote,
  open_parenthesis,
  close_parenthesis,
};

struct Command {
  Mark mark;
  std::size_t words = 0;
};

// The command whose first word is word `index`, when the words there are
// meant as one rather than as content.
std::optional<Command> command_at(const WordTokens& tokens, std::size_t index);

}  // namespace ulo::text
