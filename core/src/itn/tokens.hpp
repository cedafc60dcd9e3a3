#pragma once
// The normaliser's view of a text: words with the separators before them,
// the run each word belongs to, and the dictated-domain chains.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::itn {

struct TokenizedText {
  // separators[i] stands before word i; the tail follows the last word.
  std::vector<std::string> separators;
  std::vector<std::string> written;
  std::vector<std::string> lower;
  // Word i has more than one character and a letter usable in a domain label.
  std::vector<bool> domain_shaped;
  // One past the last word of the run that word i belongs to.
  std::vector<std::size_t> run_end;
  std::string tail;
  std::size_t size() const { return written.size(); }
};

TokenizedText tokenize(std::u32string_view text);

// The separator holds only U+0020 and U+002D (and is not empty).
bool joins_run(std::string_view separator);

// Dictated domains ("exemple point fr"): for each word, the position of the
// last top-level label of the "point"-chain that starts there.
class DomainChains {
 public:
  explicit DomainChains(const TokenizedText& tokens);
  struct Domain {
    std::string text;
    std::size_t words = 0;
  };
  // The domain that starts at word `start`, if any.
  std::optional<Domain> read(std::size_t start) const;

 private:
  const TokenizedText& tokens_;
  std::vector<std::optional<std::size_t>> last_top_level_;
};

}  // namespace ulo::itn
