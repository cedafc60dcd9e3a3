/*
 * Reads French numbers by matching the longest prefix each reader knows. A reader gets the words
 * from the current position and returns a value with the count of words it used, or nothing if
 * they don't begin with a number. The readers nest: millions and thousands are multiples of a
 * number below a thousand, which in turn rests on one below a hundred. Words left over are no
 * error, as the count tells the caller where to go on.
 */
#include "number_readers.hpp"

#include <algorithm>
#include <charconv>

#include "word_lists.hpp"

namespace ulo::itn {
namespace {

constexpr unsigned soixante = 60;

// 17, 18, 19 for "dix" followed by sept, huit or neuf.
std::optional<unsigned> teen_after_dix(const std::string& word) {
  // Only the unit comes back; the callers add 10, 70 or 90, so "sept" serves 17, 77 and 97.
  if (word == "sept") return 7;
  if (word == "huit") return 8;
  if (word == "neuf") return 9;
  return std::nullopt;
}

// Expects at least two words, already matched as "quatre vingt(s)". The early return for two makes
// words[2] exist below.
std::optional<NumberRead> read_quatre_vingt(Words words) {
  const std::size_t n = words.size();
  if (n == 2) return NumberRead{80, 2};
  if (n >= 4 && words[2] == "dix") {
    if (auto teen = teen_after_dix(words[3])) return NumberRead{90 + *teen, 4};
  }
  // Units run up to 16, so "quatre vingt onze" is 80 + 11 = 91 and a lone "dix" gives 90. A "zero"
  // is left for the next read.
  if (auto unit = unit_value(words[2]); unit && *unit >= 1) return NumberRead{80 + *unit, 3};
  return NumberRead{80, 2};
}

// words[0] must be the tens word that gave `tens`. Only soixante carries on past nine, into the
// seventies.
std::optional<NumberRead> read_after_tens(unsigned tens, Words words) {
  const std::size_t n = words.size();
  const bool is_soixante = tens == soixante;
  if (n == 1) return NumberRead{tens, 1};
  if (n >= 3) {
    if (words[1] == "dix" && is_soixante) {
      if (auto teen = teen_after_dix(words[2])) return NumberRead{70 + *teen, 3};
    }
    if (words[1] == "et") {
      if (words[2] == "onze" && is_soixante) return NumberRead{71, 3};
      if (words[2] == "un" || words[2] == "une") return NumberRead{tens + 1, 3};
    }
  }
  const auto unit = unit_value(words[1]);
  // "vingt zero" stays 20 with one word used, so that the zero is read as a number of its own.
  if (!unit || *unit == 0) return NumberRead{tens, 1};
  if (*unit <= 9) return NumberRead{tens + *unit, 2};
  // "soixante douze" is 60 + 12 = 72, whereas "vingt douze" stops at 20 and leaves "douze" unread.
  if (is_soixante) return NumberRead{soixante + *unit, 2};
  return NumberRead{tens, 1};
}

std::optional<NumberRead> read_hundreds(std::uint64_t hundreds, std::size_t multiplier_words, Words rest) {
  auto below = read_below_hundred(rest);
  // A zero after the hundreds is not consumed: "cent zero" gives 100 and leaves "zero".
  if (below && below->value != 0) return NumberRead{hundreds + below->value, multiplier_words + below->words};
  return NumberRead{hundreds, multiplier_words};
}

bool is_cent(const std::string& word) { return word == "cent" || word == "cents"; }

bool is_ascii_digits(const std::string& word) {
  return !word.empty() && std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

// Empty on overflow of 64 bits.
std::optional<std::uint64_t> parse_digits(const std::string& digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// value * 1000 + group, empty once it no longer fits.
std::optional<std::uint64_t> append_group(std::optional<std::uint64_t> value, const std::string& group) {
  if (!value) return std::nullopt;
  std::uint64_t scaled = 0;
  std::uint64_t sum = 0;
  if (__builtin_mul_overflow(*value, std::uint64_t{1000}, &scaled)) return std::nullopt;
  // The dereference relies on the caller having checked that the group is three ASCII digits,
  // which always fit in 64 bits.
  if (__builtin_add_overflow(scaled, *parse_digits(group), &sum)) return std::nullopt;
  return sum;
}

}  // namespace

std::optional<NumberRead> read_below_hundred(Words words) {
  if (words.empty()) return std::nullopt;
  const std::string& first = words[0];
  if (first == "dix") {
    if (words.size() >= 2) {
      if (auto teen = teen_after_dix(words[1])) return NumberRead{10 + *teen, 2};
    }
    return NumberRead{10, 1};
  }
  // Must come before the unit lookup, which would read "quatre" as 4 and leave "vingt" behind.
  if (first == "quatre" && words.size() >= 2 && (words[1] == "vingt" || words[1] == "vingts")) {
    return read_quatre_vingt(words);
  }
  if (auto unit = unit_value(first)) return NumberRead{*unit, 1};
  if (auto tens = tens_value(first)) return read_after_tens(*tens, words);
  return std::nullopt;
}

std::optional<NumberRead> read_below_thousand(Words words) {
  if (words.empty()) return std::nullopt;
  if (words.size() >= 2 && is_cent(words[1])) {
    // The multiplier runs from 2 to 9, since a single hundred is plain "cent". "deux cents trois"
    // gives 200 + 3 with three words used.
    if (auto unit = unit_value(words[0]); unit && *unit >= 2 && *unit <= 9) {
      return read_hundreds(std::uint64_t{*unit} * 100, 2, words.subspan(2));
    }
  }
  if (is_cent(words[0])) return read_hundreds(100, 1, words.subspan(1));
  return read_below_hundred(words);
}

// Reads millions, thousands and the rest in turn, each from where the last one stopped. "deux
// millions trois cent mille cinq" goes to 2,000,000 after two words, 2,300,000 after five and
// 2,300,005 after six.
std::optional<NumberRead> read_whole_number(Words words) {
  std::uint64_t total = 0;
  std::size_t consumed = 0;
  if (auto millions = read_below_thousand(words); millions && millions->value != 0) {
    const std::size_t next = millions->words;
    // Without "million(s)" behind it the number is dropped and nothing is consumed, so the same
    // words are read again as thousands or as the rest.
    if (next < words.size() && (words[next] == "million" || words[next] == "millions")) {
      total = millions->value * 1'000'000;
      consumed = next + 1;
    }
  }
  if (consumed < words.size() && words[consumed] == "mille") {
    total += 1'000;
    consumed += 1;
  } else if (auto thousands = read_below_thousand(words.subspan(consumed)); thousands && thousands->value != 0) {
    const std::size_t next = consumed + thousands->words;
    if (next < words.size() && words[next] == "mille") {
      total += thousands->value * 1'000;
      consumed = next + 1;
    }
  }
  if (auto rest = read_below_thousand(words.subspan(consumed))) {
    // A zero counts only when it is the whole number; after millions or thousands it is left
    // unread.
    if (!(consumed > 0 && rest->value == 0)) {
      total += rest->value;
      consumed += rest->words;
    }
  }
  if (consumed == 0) return std::nullopt;
  return NumberRead{total, consumed};
}

std::optional<NumberRead> read_amount_number(Words lower, Words written) {
  if (auto spoken = read_whole_number(lower)) return spoken;
  if (written.empty() || !is_ascii_digits(written[0])) return std::nullopt;
  const std::string& first = written[0];
  // Digits with a leading zero, such as "06", are not an amount; a single "0" is.
  if (first.size() > 1 && first.front() == '0') return std::nullopt;
  auto value = parse_digits(first);
  std::size_t consumed = 1;
  // "12 345" becomes 12 * 1000 + 345 = 12345 with two words used. A first group of four digits or
  // more stands alone. After an overflow the value stays empty, and the result is nothing.
  if (first.size() <= 3) {
    while (consumed < written.size() && written[consumed].size() == 3 && is_ascii_digits(written[consumed])) {
      value = append_group(value, written[consumed]);
      ++consumed;
    }
  }
  if (!value) return std::nullopt;
  return NumberRead{*value, consumed};
}

std::string group_thousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in when the digits still to come are a multiple of three: for 1234567, before
    // the 2 (six left) and the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace ulo::itn
