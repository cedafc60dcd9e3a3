/*
 * Rewrites spoken e-mail addresses and domain names in written form, leaving the domain part to
 * `at.domains`.
 */
#include "rules.hpp"
#include "word_lists.hpp"

namespace ulo::itn {

std::optional<Rewrite> rewrite_email(const Position& at) {
  const auto& lower = at.tokens.lower;
  // The shortest match has five words, such as "jean arobase exemple point fr". The length is
  // tested first, so index + 1 stays inside the run.
  if (at.run_length() < 5 || lower[at.index + 1] != "arobase") return std::nullopt;
  if (lower[at.index] == "point" || lower[at.index] == "arobase") return std::nullopt;
  const auto domain = at.domains.read(at.index + 2);
  if (!domain) return std::nullopt;
  // The 2 counts the name and "arobase".
  return Rewrite{at.tokens.written[at.index] + "@" + domain->text, 2 + domain->words};
}

std::optional<Rewrite> rewrite_domain(const Position& at) {
  if (is_domain_stop_word(at.tokens.lower[at.index]) || !at.tokens.domain_shaped[at.index]) return std::nullopt;
  const auto domain = at.domains.read(at.index);
  if (!domain) return std::nullopt;
  return Rewrite{domain->text, domain->words};
}

}  // namespace ulo::itn
