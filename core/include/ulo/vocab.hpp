#pragma once
// The two rules that grow the user's vocabulary, as pure functions: learning
// from recent dictations and learning from a corrected history entry. The
// callers read the texts and settings and append the terms.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::vocab {

// How many recent texts automatic learning looks at, and how many terms one
// run may learn.
inline constexpr std::size_t recent_texts_limit = 200;
inline constexpr std::size_t max_learned_terms = 5;

// What automatic learning knows about one lower-cased word.
struct TermStats {
  unsigned occurrences = 0;
  unsigned capitalised = 0;
  bool capitalised_mid_sentence = false;
  // Seen with "_", an ASCII digit, or a "." followed later by a letter.
  bool technical = false;
  std::map<std::string, unsigned> forms;  // written form -> count
};

// Texts the recogniser is known to invent; such texts teach nothing.
using HallucinationCheck = std::function<bool(std::string_view text)>;

// The terms to learn from `texts` (most recent first): words seen at least
// three times that look technical or like names capitalised mid-sentence,
// most frequent first, at most `max_learned_terms`. Words already in
// `vocabulary` or `denylist` (ignoring case) are never proposed.
std::vector<std::string> detect_new_terms(const std::vector<std::string>& texts,
                                          const std::vector<std::string>& vocabulary,
                                          const std::vector<std::string>& denylist,
                                          const HallucinationCheck& is_hallucination = {});

// The distinctive words that an edit of `old_text` into `new_text` introduced
// (written form, in new-text order), leaving out those already in `vocabulary`.
std::vector<std::string> terms_from_edit(std::string_view old_text, std::string_view new_text,
                                         const std::vector<std::string>& vocabulary);

}  // namespace ulo::vocab
