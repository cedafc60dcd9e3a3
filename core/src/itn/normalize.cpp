/*
 * Turns dictated French into its written form. The text is split into words and separators, then
 * walked from left to right: at each word the rules are tried in order, and the first rewrite
 * replaces as many words as it consumed. A word that no rule takes is copied as written.
 */
#include "rules.hpp"
#include "tokens.hpp"
#include "ulo/itn.hpp"
#include "ulo/unicode.hpp"
#include "word_lists.hpp"

namespace ulo::itn {

bool Position::after_virgule() const {
  return index > 0 && joins_run(tokens.separators[index]) && tokens.lower[index - 1] == "virgule";
}

bool Position::after_number_word() const {
  return index > 0 && joins_run(tokens.separators[index]) && is_number_word(tokens.lower[index - 1]);
}

namespace {

// The rules in order of precedence; the first that produces text wins.
std::optional<Rewrite> first_rewrite(const Position& at) {
  const bool number = may_start_number(at.tokens.lower[at.index]);
  if (number) {
    if (auto amount = rewrite_amount(at)) return amount;
    if (auto year = rewrite_year(at)) return year;
  }
  if (auto email = rewrite_email(at)) return email;
  if (at.tokens.lower[at.index] == "arobase") return Rewrite{"@", 1};
  if (auto domain = rewrite_domain(at)) return domain;
  if (number) return rewrite_telephone(at);
  return std::nullopt;
}

}  // namespace

std::string normalize(std::string_view text) {
  const std::string valid = unicode::to_valid_utf8(text);
  const TokenizedText tokens = tokenize(valid);
  const DomainChains domains(tokens);

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < tokens.size();) {
    out += tokens.separators[i];
    // Only the separator before the first word has been written by now, so a rewrite of several
    // words drops the separators between them.
    if (auto rewrite = first_rewrite(Position{tokens, domains, i})) {
      out += rewrite->text;
      i += rewrite->words;
    } else {
      out += tokens.written[i];
      i += 1;
    }
  }
  out += tokens.tail;
  return out;
}

}  // namespace ulo::itn
