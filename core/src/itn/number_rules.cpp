/*
 * Recognises years and ten-digit telephone numbers at one word position and writes them in digits.
 * Both rules read spoken numbers through whole_number_at, which stops at the end of the run, and
 * both decline right after "virgule". A rule returns nothing unless its full pattern fits.
 */
#include <algorithm>

#include "number_readers.hpp"
#include "rules.hpp"

namespace ulo::itn {
namespace {

constexpr std::size_t telephone_digits = 10;

std::optional<NumberRead> whole_number_at(const Position& at, std::size_t offset) {
  const std::size_t start = at.index + offset;
  if (start >= at.end()) return std::nullopt;
  return read_whole_number(Words(at.tokens.lower).subspan(start, at.end() - start));
}

bool is_short_digit_group(const std::string& word) {
  return !word.empty() && word.size() <= telephone_digits &&
         std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

std::string in_pairs(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) out.push_back(' ');
    out.append(digits, i, 2);
  }
  return out;
}

}  // namespace

std::optional<Rewrite> rewrite_year(const Position& at) {
  if (at.after_virgule()) return std::nullopt;
  const auto& lower = at.tokens.lower;
  if (at.run_length() >= 2 && lower[at.index] == "deux" && lower[at.index + 1] == "mille") {
    // "deux mille vingt quatre" reads 24 after the first two words and gives 2024 with four words
    // used. A bare "deux mille" has no rest and is no year here.
    if (auto rest = whole_number_at(at, 2); rest && rest->value >= 1 && rest->value <= 99) {
      return Rewrite{std::to_string(2000 + rest->value), 2 + rest->words};
    }
  } else if (lower[at.index] == "mille" && !at.after_number_word()) {
    // After a number word, "mille" is the thousands of a larger number, not a year.
    if (auto year = whole_number_at(at, 0); year && year->value >= 1900 && year->value <= 1999) {
      return Rewrite{std::to_string(year->value), year->words};
    }
  }
  return std::nullopt;
}

std::optional<Rewrite> rewrite_telephone(const Position& at) {
  if (at.after_virgule()) return std::nullopt;
  std::string digits;
  std::size_t offset = 0;
  while (at.index + offset < at.end()) {
    // Each number adds its own digits: "zero six douze" adds "0", "6" and "12". Written groups
    // such as "06" fail the spoken read and are added as they stand, which keeps their leading
    // zero.
    if (auto number = whole_number_at(at, offset)) {
      if (number->value > 99) return std::nullopt;
      digits += std::to_string(number->value);
      offset += number->words;
    } else if (const std::string& word = at.tokens.written[at.index + offset]; is_short_digit_group(word)) {
      digits += word;
      offset += 1;
    } else {
      break;
    }
    if (digits.size() > telephone_digits) return std::nullopt;
  }
  // The loop takes numbers for as long as they follow, so an eleventh digit rejects the whole
  // sequence instead of cutting it at ten.
  if (digits.size() != telephone_digits || digits.front() != '0') return std::nullopt;
  return Rewrite{in_pairs(digits), offset};
}

}  // namespace ulo::itn
