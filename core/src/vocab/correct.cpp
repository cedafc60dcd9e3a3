/*
 * Rewrites words of a text to the vocabulary's spelling when their normalized forms are equal or
 * nearly so. build_candidates prepares the vocabulary, a Matcher indexes it for the length of one
 * call, and correct walks the text, copying white space and handing the other pieces to
 * correct_token. That function sets punctuation and elisions aside, skips short words and stop
 * words, and asks the Matcher for a single winner. Without one, the token goes out as it came in.
 */
#include "ulo/vocab_correct.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "tables.hpp"
#include "ulo/unicode.hpp"
#include "word_forms.hpp"

namespace ulo::vocab_correct {
namespace {

using vocab::bounded_levenshtein;
using vocab::consonant_skeleton;
using vocab::normalize_word;

// Tested in code points both before and after normalising, for candidates and text words alike:
// "a--b" has four characters but normalizes to "ab" and is left out.
constexpr std::size_t minimum_length = 4;

std::vector<std::u32string> split_at_white_space(std::u32string_view text) {
  std::vector<std::u32string> pieces;
  std::u32string piece;
  for (char32_t c : text) {
    if (unicode::is_white_space(c)) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is cleared before it collects the next
      // piece.
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// Decides which candidates may replace near misses; the others match only exactly. "Kestrel"
// qualifies, while "kestrel" has no capital or non-letter, "KESTREL" has no lower-case letter and
// "Kest" is under five characters.
bool is_distinctive(std::u32string_view word, std::size_t normalized_length) {
  const bool marked = std::ranges::any_of(
      word, [](char32_t c) { return unicode::is_uppercase(c) || !unicode::is_alphabetic(c); });
  const bool has_lower_letter =
      std::ranges::any_of(word, [](char32_t c) { return unicode::is_alphabetic(c) && !unicode::is_uppercase(c); });
  return marked && has_lower_letter && normalized_length >= 5;
}

// Both indexes store positions in candidates_, which stays unchanged after construction. A pointer
// returned by best_match is valid only as long as the Matcher lives.
class Matcher {
 public:
  explicit Matcher(const std::vector<std::string>& vocabulary) : candidates_(build_candidates(vocabulary)) {
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      const auto& candidate = candidates_[i];
      exact_.emplace(candidate.normalized, i);
      // front() needs a non-empty string, which build_candidates ensures by dropping anything
      // shorter than minimum_length.
      if (candidate.distinctive) by_first_letter_[vocab::first_letter_group_key(candidate.normalized.front())].push_back(i);
    }
  }

  bool empty() const { return candidates_.empty(); }

  // The candidate that replaces `word`, if exactly one fits best.
  const VocabCandidate* best_match(std::u32string_view word, const std::u32string& normalized) const {
    // An exact match wins at once, even for a candidate that is not distinctive: with "école" in
    // the vocabulary, "ecole" gets its accent back.
    if (auto exact = exact_.find(normalized); exact != exact_.end()) {
      return &candidates_[exact->second];
    }
    // Near misses only for words without an apostrophe left after the elision.
    if (word.find_first_of(U"'\u2019") != std::u32string_view::npos) return nullptr;
    const std::size_t allowed = allowed_distance(word, normalized);
    std::optional<std::u32string> skeleton;
    const VocabCandidate* best = nullptr;
    // Starts one above the limit, so the first candidate that passes the tests below becomes the
    // best.
    std::size_t best_score = allowed + 1;
    bool ambiguous = false;
    // Near misses must start with the same letter or one of its look-alikes.
    const auto bucket = by_first_letter_.find(vocab::first_letter_group_key(normalized.front()));
    if (bucket == by_first_letter_.end()) return nullptr;
    for (std::size_t index : bucket->second) {
      const VocabCandidate& candidate = candidates_[index];
      const std::size_t distance = bounded_levenshtein(normalized, candidate.normalized, allowed);
      if (distance > allowed) continue;
      // Two edits are accepted only if the consonants agree. For "Kestrel", "kistral" passes
      // because both reduce to "kstrl"; "kestmen" is also two edits away but reduces to "kstmn"
      // and is refused.
      if (distance == 2) {
        // Computed at most once per word, and only when some candidate is two edits away.
        if (!skeleton) skeleton = consonant_skeleton(normalized);
        if (*skeleton != candidate.key) continue;
      }
      if (distance < best_score) {
        best = &candidate;
        best_score = distance;
        // A closer candidate cancels a tie found at a greater distance; only a tie at the smallest
        // distance makes the word ambiguous and leaves it alone.
        ambiguous = false;
      } else if (distance == best_score) {
        ambiguous = true;
      }
    }
    return ambiguous ? nullptr : best;
  }

 private:
  // The longer the word, the more edits it may have. At five characters a capital decides: "Zorga"
  // may differ by two edits, "zorga" by one. `word` must not be empty.
  static std::size_t allowed_distance(std::u32string_view word, std::u32string_view normalized) {
    if (normalized.size() >= 6) return 2;
    if (normalized.size() == 5 && unicode::is_uppercase(word.front())) return 2;
    return 1;
  }

  std::vector<VocabCandidate> candidates_;
  std::unordered_map<std::u32string, std::size_t> exact_;
  // Distinctive candidates by first-letter group, in vocabulary order.
  std::unordered_map<char32_t, std::vector<std::size_t>> by_first_letter_;
};

// Leading punctuation (and any elision), the word, trailing punctuation.
struct TokenParts {
  std::u32string_view leading;
  std::u32string_view word;
  std::u32string_view trailing;
};

// Splits "(l'Orage)," into "(l'", "Orage" and "),". The parts are views into `token`, which must
// outlive them.
std::optional<TokenParts> split_token(std::u32string_view token) {
  const auto first = std::ranges::find_if(token, unicode::is_alphanumeric);
  // A token of punctuation alone ends here; past this point there is an alphanumeric character for
  // the backward scan to stop at.
  if (first == token.end()) return std::nullopt;
  const std::size_t begin = static_cast<std::size_t>(first - token.begin());
  std::size_t end = token.size();
  while (!unicode::is_alphanumeric(token[end - 1])) --end;
  std::u32string lowered = unicode::to_lower(token.substr(begin, end - begin));
  // Lets the typographic apostrophe match the plain one in the prefix table. It is a one-for-one
  // swap, so positions do not shift.
  std::ranges::replace(lowered, U'\u2019', U'\'');
  std::size_t elision = 0;
  for (std::u32string_view prefix : vocab::elision_prefixes) {
    if (lowered.starts_with(prefix)) {
      if (lowered.size() > prefix.size()) elision = prefix.size();
      break;
    }
  }
  return TokenParts{token.substr(0, begin + elision), token.substr(begin + elision, end - begin - elision),
                    token.substr(end)};
}

// Appends the token, corrected when a candidate fits.
void correct_token(std::string_view token, const Matcher& matcher, std::string& out) {
  const VocabCandidate* match = nullptr;
  const std::u32string decoded = unicode::decode(token);
  const auto parts = split_token(decoded);
  if (parts && parts->word.size() >= minimum_length && !vocab::is_stop_word(unicode::to_lower_utf8(parts->word))) {
    const std::u32string normalized = normalize_word(parts->word);
    if (normalized.size() >= minimum_length) match = matcher.best_match(parts->word, normalized);
  }
  if (match == nullptr) {
    // Appends the original bytes, not the decoded text, so an unmatched token is unchanged.
    out += token;
    return;
  }
  out += unicode::encode(parts->leading);
  // The candidate's spelling replaces the word as a whole, including its capitals.
  out += match->written;
  out += unicode::encode(parts->trailing);
}

}  // namespace

// Each word of a multi-word entry becomes its own candidate: "Lac Majeur" gives only "Majeur",
// since "Lac" is too short. If two pieces normalize alike, the first spelling is kept.
std::vector<VocabCandidate> build_candidates(const std::vector<std::string>& vocabulary) {
  std::vector<VocabCandidate> candidates;
  std::unordered_set<std::u32string> seen;
  for (const auto& entry : vocabulary) {
    for (const auto& piece : split_at_white_space(unicode::decode(entry))) {
      if (piece.size() < minimum_length) continue;
      std::u32string normalized = normalize_word(piece);
      if (normalized.size() < minimum_length || !seen.insert(normalized).second) continue;
      const bool distinctive = is_distinctive(piece, normalized.size());
      std::u32string key = consonant_skeleton(normalized);
      candidates.push_back({unicode::encode(piece), std::move(normalized), std::move(key), distinctive});
    }
  }
  return candidates;
}

std::string correct(std::string_view text, const std::vector<std::string>& vocabulary) {
  const Matcher matcher(vocabulary);
  // The views cut below point into this string, so it must live through the loop. The repair also
  // runs when there is nothing to match, so the result is well-formed in either case.
  const std::string valid = unicode::to_valid_utf8(text);
  if (valid.empty() || matcher.empty()) return valid;
  // Walk the UTF-8 text: white space and untouched tokens are copied as bytes.
  std::string out;
  out.reserve(valid.size());
  std::size_t position = 0;
  while (position < valid.size()) {
    const bool spaces = unicode::is_white_space(unicode::code_point_at(valid, position));
    std::size_t end = position;
    // The first test compares a character with itself and holds, so `end` moves past `position`
    // and the outer loop advances.
    while (end < valid.size() && unicode::is_white_space(unicode::code_point_at(valid, end)) == spaces) {
      end = unicode::next_code_point(valid, end);
    }
    const std::string_view piece = std::string_view(valid).substr(position, end - position);
    if (spaces) {
      out += piece;
    } else {
      correct_token(piece, matcher, out);
    }
    position = end;
  }
  return out;
}

}  // namespace ulo::vocab_correct
