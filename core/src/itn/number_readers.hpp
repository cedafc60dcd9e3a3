#pragma once
// Readers of spoken French numbers over a slice of lower-cased words (the
// words from the current position to the end of its run).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ulo::itn {

using Words = std::span<const std::string>;

struct NumberRead {
  std::uint64_t value = 0;
  std::size_t words = 0;
};

// 0 to 99: units, tens, soixante-dix, quatre-vingt(s), "et un", ...
std::optional<NumberRead> read_below_hundred(Words words);
// 0 to 999: an optional "N cent(s)" in front of a number below a hundred.
std::optional<NumberRead> read_below_thousand(Words words);
// A whole number in words, with "mille" and "million(s)".
std::optional<NumberRead> read_whole_number(Words words);
// A number in words, else digits; digit groups of three after a short first
// group join it ("12 345"). `written` and `lower` cover the same words.
std::optional<NumberRead> read_amount_number(Words lower, Words written);

// "1 234 567": a U+0020 before every group of three digits from the right.
std::string group_thousands(std::uint64_t value);

}  // namespace ulo::itn
