/*
 * Rewrites a French number followed by a currency or percent word as digits with a €, $ or % sign.
 * rewrite_amount reads the number and chooses the sign from the next word; euro amounts go on to
 * rewrite_euros, which may take in cents as well. A Rewrite carries the new text and the number of
 * words it replaces.
 */
#include "number_readers.hpp"
#include "rules.hpp"
#include "word_lists.hpp"

namespace ulo::itn {
namespace {

std::optional<NumberRead> amount_number_at(const Position& at, std::size_t offset) {
  const std::size_t start = at.index + offset;
  // Offsets may point just past the run, and then there is no number to read.
  if (start >= at.end()) return std::nullopt;
  const std::size_t count = at.end() - start;
  return read_amount_number(Words(at.tokens.lower).subspan(start, count),
                            Words(at.tokens.written).subspan(start, count));
}

std::string euros(std::uint64_t value) { return group_thousands(value) + " €"; }

std::string euros_and_cents(std::uint64_t value, std::uint64_t cents) {
  // Expects cents from 0 to 99 and pads to two digits, so 5 is written as "05".
  const char tens_digit = static_cast<char>('0' + cents / 10);
  const char units_digit = static_cast<char>('0' + cents % 10);
  return group_thousands(value) + ',' + tens_digit + units_digit + " €";
}

bool is_centime(const std::string& word) { return word == "centime" || word == "centimes"; }

bool is_cents(std::uint64_t value) { return value >= 1 && value <= 99; }

// `words_before` is the number and the currency word; what follows may be the cents.
Rewrite rewrite_euros(const Position& at, std::uint64_t value, std::size_t words_before) {
  const auto& lower = at.tokens.lower;
  const std::size_t m = at.run_length();
  const std::size_t b = words_before;
  if (auto cents = amount_number_at(at, b); cents && is_cents(cents->value)) {
    const std::size_t t = b + cents->words;
    if (t >= m) return {euros_and_cents(value, cents->value), t};
    const std::string& next = lower[at.index + t];
    // In "deux euros dix dollars" the ten is not cents, so only the first two words are replaced.
    if (is_any_of(next, {"euro", "euros", "dollar", "dollars", "pour", "pourcent", "pourcents"})) {
      return {euros(value), b};  // the second number is an amount of its own
    }
    if (is_centime(next)) return {euros_and_cents(value, cents->value), t + 1};
    return {euros_and_cents(value, cents->value), t};
  }
  // After "et" the cents count only if "centime" or "centimes" follows, because a bare number
  // there may belong to the next phrase.
  if (b < m && lower[at.index + b] == "et") {
    if (auto cents = amount_number_at(at, b + 1)) {
      const std::size_t t = b + 1 + cents->words;
      if (t < m && is_centime(lower[at.index + t]) && is_cents(cents->value)) {
        return {euros_and_cents(value, cents->value), t + 1};
      }
    }
  }
  return {euros(value), b};
}

}  // namespace

std::optional<Rewrite> rewrite_amount(const Position& at) {
  if (at.after_virgule()) return std::nullopt;
  const auto number = amount_number_at(at, 0);
  // A number that fills the rest of the run has no unit after it, and reading one below would go
  // past the run.
  if (!number || number->words >= at.run_length()) return std::nullopt;
  const std::size_t k = number->words;
  const std::string& unit = at.tokens.lower[at.index + k];
  if (unit == "dollar" || unit == "dollars") return Rewrite{group_thousands(number->value) + " $", k + 1};
  if (unit == "pourcent" || unit == "pourcents") return Rewrite{group_thousands(number->value) + " %", k + 1};
  if (unit == "pour" && k + 1 < at.run_length()) {
    const std::string& next = at.tokens.lower[at.index + k + 1];
    // "pour cent" is two words, hence k + 2.
    if (next == "cent" || next == "cents") return Rewrite{group_thousands(number->value) + " %", k + 2};
  }
  if (unit == "euro" || unit == "euros") return rewrite_euros(at, number->value, k + 1);
  return std::nullopt;
}

}  // namespace ulo::itn
