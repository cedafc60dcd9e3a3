#pragma once
// What the command-line tools share: reading their text from standard input,
// and the exit code of input they cannot use.

#include <expected>
#include <string>

namespace ulo::app {

inline constexpr int exit_bad_input = 2;

// All of standard input, or why it cannot be used (unreadable, not UTF-8).
std::expected<std::string, std::string> read_standard_input();

}  // namespace ulo::app
