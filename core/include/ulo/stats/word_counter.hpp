#pragma once
// Word splitting and the most-repeated-words table of the statistics: pieces
// separated by Unicode white space; for the table, pieces trimmed of
// surrounding punctuation, at least 3 letters and nothing else, lower-cased,
// common French and English words left out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct UCaseMap;

namespace ulo::stats {

// The number of pieces of `text` between runs of Unicode white space.
std::uint64_t count_words(std::string_view text);

struct WordCount {
  std::string word;
  std::uint64_t count = 0;
  bool operator==(const WordCount&) const = default;
};

class WordCounter {
 public:
  WordCounter();
  ~WordCounter();
  WordCounter(WordCounter&&) noexcept;
  WordCounter& operator=(WordCounter&&) noexcept;

  void add_text(std::string_view text);
  // Words seen at least `minimum` times, most frequent first, then in byte
  // order; at most `limit` of them.
  std::vector<WordCount> top(std::uint64_t minimum, std::size_t limit) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct CloseCaseMap {
    void operator()(UCaseMap* map) const;
  };

  void add_piece(std::string_view piece);

  std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>> counts_;
  std::unique_ptr<UCaseMap, CloseCaseMap> case_map_;
  std::string lowered_;  // reused buffer
};

}  // namespace ulo::stats
