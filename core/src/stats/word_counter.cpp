#include "ulo/stats/word_counter.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

namespace ulo::stats {
namespace {

// Excluded from the most-repeated words.
constexpr std::array<std::string_view, 100> stop_word_list = {
    "les",   "des",    "une",     "dans",    "pour",   "par",    "sur",    "sous",   "avec",  "sans",
    "chez",  "vers",   "entre",   "est",     "sont",   "était",  "étaient", "sera",  "seront", "être",
    "avoir", "ont",    "avait",   "avaient", "aura",   "aux",    "ces",    "cet",    "cette", "mon",
    "mes",   "ton",    "tes",     "ses",     "son",    "nos",    "vos",    "notre",  "votre", "leur",
    "leurs", "ils",    "elle",    "elles",   "nous",   "vous",   "qui",    "que",    "dont",  "mais",
    "car",   "pas",    "plus",    "moins",   "très",   "tres",   "tout",   "tous",   "toute", "toutes",
    "autre", "autres", "même",    "mêmes",   "quand",  "comment", "deux",  "trois",  "quatre", "cinq",
    "cela",  "ceci",   "celui",   "celle",   "ceux",   "celles", "the",    "and",    "that",  "this",
    "with",  "for",    "you",     "your",    "have",   "has",    "was",    "were",   "they",  "them",
    "from",  "not",    "but",     "are",     "all",    "can",    "will",   "his",    "her",   "its"};

const std::unordered_set<std::string_view>& stop_words() {
  static const std::unordered_set<std::string_view> set(stop_word_list.begin(), stop_word_list.end());
  return set;
}

bool is_white_space(UChar32 c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_isUWhiteSpace(c) != 0;
}

bool is_alphabetic(UChar32 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_isUAlphabetic(c) != 0;
}

bool is_numeric(UChar32 c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_alphanumeric(UChar32 c) { return is_alphabetic(c) || is_numeric(c); }

// A decoded code point and where it ends; invalid bytes decode as negative
// values, which no Unicode test accepts.
struct CodePoint {
  UChar32 value;
  std::size_t end;
};

CodePoint decode_at(std::string_view text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t index = static_cast<int32_t>(position);
  UChar32 value = 0;
  U8_NEXT(bytes, index, static_cast<int32_t>(text.size()), value);
  return {value, static_cast<std::size_t>(index)};
}

template <typename Visit>
void for_each_piece(std::string_view text, Visit visit) {
  std::size_t position = 0;
  std::size_t start = std::string_view::npos;
  while (position < text.size()) {
    const auto [value, end] = decode_at(text, position);
    if (is_white_space(value)) {
      if (start != std::string_view::npos) visit(text.substr(start, position - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = position;
    }
    position = end;
  }
  if (start != std::string_view::npos) visit(text.substr(start));
}

}  // namespace

std::uint64_t count_words(std::string_view text) {
  std::uint64_t count = 0;
  for_each_piece(text, [&count](std::string_view) { ++count; });
  return count;
}

void WordCounter::CloseCaseMap::operator()(UCaseMap* map) const { ucasemap_close(map); }

WordCounter::WordCounter() {
  UErrorCode status = U_ZERO_ERROR;
  case_map_.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
}

WordCounter::~WordCounter() = default;
WordCounter::WordCounter(WordCounter&&) noexcept = default;
WordCounter& WordCounter::operator=(WordCounter&&) noexcept = default;

void WordCounter::add_text(std::string_view text) {
  for_each_piece(text, [this](std::string_view piece) { add_piece(piece); });
}

void WordCounter::add_piece(std::string_view piece) {
  // Keep the run from the first to the last alphanumeric character; every
  // character of it must be a letter, and there must be at least three.
  std::size_t first = std::string_view::npos;
  std::size_t last_end = 0;
  std::size_t characters = 0;
  std::size_t characters_at_last = 0;
  bool letters_only = true;
  bool letters_only_at_last = true;
  bool ascii = true;
  for (std::size_t position = 0; position < piece.size();) {
    const auto [value, end] = decode_at(piece, position);
    if (first != std::string_view::npos) ++characters;
    if (is_alphanumeric(value)) {
      if (first == std::string_view::npos) {
        first = position;
        characters = 1;
      }
      last_end = end;
      characters_at_last = characters;
      letters_only_at_last = letters_only && is_alphabetic(value);
    }
    if (first != std::string_view::npos) {
      letters_only = letters_only && is_alphabetic(value);
      ascii = ascii && value < 0x80;
    }
    position = end;
  }
  if (first == std::string_view::npos || characters_at_last < 3 || !letters_only_at_last) return;
  const auto word = piece.substr(first, last_end - first);
  if (ascii) {
    lowered_.assign(word);
    for (char& c : lowered_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  } else {
    lowered_.resize(word.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = ucasemap_utf8ToLower(case_map_.get(), lowered_.data(), static_cast<int32_t>(lowered_.size()),
                                              word.data(), static_cast<int32_t>(word.size()), &status);
    if (U_FAILURE(status)) return;
    lowered_.resize(static_cast<std::size_t>(size));
  }
  if (stop_words().contains(std::string_view(lowered_))) return;
  if (auto found = counts_.find(std::string_view(lowered_)); found != counts_.end()) {
    ++found->second;
  } else {
    counts_.emplace(lowered_, 1);
  }
}

std::vector<WordCount> WordCounter::top(std::uint64_t minimum, std::size_t limit) const {
  std::vector<WordCount> words;
  for (const auto& [word, count] : counts_) {
    if (count >= minimum) words.push_back({word, count});
  }
  const auto before = [](const WordCount& a, const WordCount& b) {
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  };
  const auto kept = std::min(limit, words.size());
  std::partial_sort(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kept), words.end(), before);
  words.resize(kept);
  return words;
}

}  // namespace ulo::stats
