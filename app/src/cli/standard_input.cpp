/*
 * Drains standard input to its end as raw bytes, whitespace and newlines included, and hands the
 * text back unchanged once it passes the UTF-8 check.
 */
#include "cli/standard_input.hpp"

#include <iostream>
#include <iterator>

#include "ulo/unicode.hpp"

namespace ulo::app {

std::expected<std::string, std::string> read_standard_input() {
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (std::cin.bad()) return std::unexpected("cannot read standard input");
  if (!unicode::is_valid_utf8(text)) return std::unexpected("standard input is not valid UTF-8");
  return text;
}

}  // namespace ulo::app
