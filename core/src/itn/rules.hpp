#pragma once
// The normaliser's rules at one word position. Each returns the written text
// and the number of words it consumed, or nothing when it does not apply.

#include <cstddef>
#include <optional>
#include <string>

#include "tokens.hpp"

namespace ulo::itn {

struct Rewrite {
  std::string text;
  std::size_t words = 0;
};

struct Position {
  const TokenizedText& tokens;
  const DomainChains& domains;
  std::size_t index;
  // One past the last word of the run (the rules never look beyond it).
  std::size_t end() const { return tokens.run_end[index]; }
  std::size_t run_length() const { return end() - index; }
  // "virgule" just before, within the same run: a decimal, not an amount.
  bool after_virgule() const;
  // A number word just before, within the same run: this word continues a number.
  bool after_number_word() const;
};

std::optional<Rewrite> rewrite_amount(const Position& at);
std::optional<Rewrite> rewrite_year(const Position& at);
std::optional<Rewrite> rewrite_email(const Position& at);
std::optional<Rewrite> rewrite_domain(const Position& at);
std::optional<Rewrite> rewrite_telephone(const Position& at);

}  // namespace ulo::itn
