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

  // Counts the words of `text` into the table; returns its number of pieces
  // (as count_words would).
  std::uint64_t add_text(std::string_view text);
  // Words seen at least `minimum` times, most frequent first, then in byte
  // order; at most `limit` of them.
  std::vector<WordCount> top(std::uint64_t minimum, std::size_t limit) const;

 private:
  // FNV-1a: the words are short, and this beats the general-purpose hash here.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      std::uint64_t hash = 0xcbf29ce484222325ULL;
      for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
      return static_cast<std::size_t>(hash);
    }
  };
  struct CloseCaseMap {
    void operator()(UCaseMap* map) const;
  };

  struct Tally {
    std::uint64_t count = 0;
    bool stop_word = false;
  };

  void add_piece(std::string_view piece);

  std::unordered_map<std::string, Tally, Hash, std::equal_to<>> counts_;
  std::unique_ptr<UCaseMap, CloseCaseMap> case_map_;
  std::string lowered_;  // reused buffer
};

}  // namespace ulo::stats
