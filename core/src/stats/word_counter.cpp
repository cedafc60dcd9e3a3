/*
 * Counts the pieces of a text between white space and tallies how often each word occurs, whatever
 * its letter case. Both counting functions split through for_each_piece, so they agree on what a
 * piece is. In a WordCounter each piece goes on to add_piece, which trims it to a word, lowers it
 * into the shared buffer lowered_ and raises its entry in counts_. The constructor puts the stop
 * words in that table first, and top leaves them out when it ranks the rest.
 */
#include "ulo/stats/word_counter.hpp"

#include <algorithm>
#include <array>

#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include "ulo/unicode.hpp"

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

// ASCII answers inline; everything else goes to the shared Unicode tables.
bool is_white_space(UChar32 c) {
  // Negative values from invalid bytes also take this branch and fail it, so the cast below never
  // sees one.
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return unicode::is_white_space(static_cast<char32_t>(c));
}

bool is_alphabetic(UChar32 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return unicode::is_alphabetic(static_cast<char32_t>(c));
}

bool is_numeric(UChar32 c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return unicode::is_numeric(static_cast<char32_t>(c));
}

bool is_alphanumeric(UChar32 c) { return is_alphabetic(c) || is_numeric(c); }

// A decoded code point and where it ends; invalid bytes decode as negative
// values, which no Unicode test accepts.
struct CodePoint {
  UChar32 value;
  std::size_t end;
};

// The position must lie inside the text. U8_NEXT moves the index past at least one byte even when
// the sequence is malformed, so loops that continue from end always finish.
CodePoint decode_at(std::string_view text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) return {lead, position + 1};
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
  // Text that does not end in white space still has a piece open here: "le chat" visits "le" at
  // the space and "chat" only now.
  if (start != std::string_view::npos) visit(text.substr(start));
}

// The piece without the non-alphanumeric characters at its ends, when that
// core has at least three characters and all of them are letters; else empty.
std::string_view ascii_word(std::string_view piece) {
  // Each byte is tested as a whole character, so the piece must be pure ASCII: the lead byte 0xC3
  // of "é" would be read as the letter U+00C3.
  const auto alphanumeric = [](char c) { return is_alphanumeric(static_cast<unsigned char>(c)); };
  const auto first = std::find_if(piece.begin(), piece.end(), alphanumeric);
  if (first == piece.end()) return {};
  const auto last = std::find_if(piece.rbegin(), piece.rend(), alphanumeric).base();
  const std::string_view core(&*first, static_cast<std::size_t>(last - first));
  const bool letters = std::all_of(core.begin(), core.end(),
                                   [](char c) { return is_alphabetic(static_cast<unsigned char>(c)); });
  return letters && core.size() >= 3 ? core : std::string_view();
}

// Applies the rule of ascii_word to code points in one forward pass. The state is saved at each
// alphanumeric character, so trailing punctuation affects neither the length nor the letters test.
// For "«été»", first is 2, the last save holds three characters and a last_end of 7, and the
// result is the five bytes of "été". In "peut-être" the hyphen clears letters_only and the next
// letter saves that, so the piece is rejected.
std::string_view unicode_word(std::string_view piece) {
  std::size_t first = std::string_view::npos;
  std::size_t last_end = 0;
  std::size_t characters = 0;
  std::size_t characters_at_last = 0;
  bool letters_only = true;
  bool letters_only_at_last = true;
  for (std::size_t position = 0; position < piece.size();) {
    const auto [value, end] = decode_at(piece, position);
    if (first == std::string_view::npos && is_alphanumeric(value)) first = position;
    if (first != std::string_view::npos) {
      ++characters;
      letters_only = letters_only && is_alphabetic(value);
      if (is_alphanumeric(value)) {
        last_end = end;
        characters_at_last = characters;
        letters_only_at_last = letters_only;
      }
    }
    position = end;
  }
  if (first == std::string_view::npos || characters_at_last < 3 || !letters_only_at_last) return {};
  return piece.substr(first, last_end - first);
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
  // Stop words live in the same table, marked, so each word costs one lookup.
  for (const auto word : stop_word_list) counts_.emplace(word, Tally{.count = 0, .stop_word = true});
}

WordCounter::~WordCounter() = default;
WordCounter::WordCounter(WordCounter&&) noexcept = default;
WordCounter& WordCounter::operator=(WordCounter&&) noexcept = default;

std::uint64_t WordCounter::add_text(std::string_view text) {
  std::uint64_t pieces = 0;
  for_each_piece(text, [this, &pieces](std::string_view piece) {
    ++pieces;
    add_piece(piece);
  });
  return pieces;
}

void WordCounter::add_piece(std::string_view piece) {
  const bool ascii = std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const auto word = ascii ? ascii_word(piece) : unicode_word(piece);
  if (word.empty()) return;
  if (ascii) {
    lowered_.assign(word);
    for (char& c : lowered_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  } else {
    // Lower case can take more bytes than the original: U+0130 grows from two to three. The buffer
    // is sized ahead for that and cut to the returned size afterwards, since leftover bytes would
    // become part of the key.
    lowered_.resize(word.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = ucasemap_utf8ToLower(case_map_.get(), lowered_.data(), static_cast<int32_t>(lowered_.size()),
                                              word.data(), static_cast<int32_t>(word.size()), &status);
    if (U_FAILURE(status)) return;
    lowered_.resize(static_cast<std::size_t>(size));
  }
  if (auto found = counts_.find(std::string_view(lowered_)); found != counts_.end()) {
    // Stop words gain counts here as well; their flag, not a zero count, keeps them out of top.
    ++found->second.count;
  } else {
    counts_.emplace(lowered_, Tally{.count = 1, .stop_word = false});
  }
}

std::vector<WordCount> WordCounter::top(std::uint64_t minimum, std::size_t limit) const {
  std::vector<WordCount> words;
  for (const auto& [word, tally] : counts_) {
    if (!tally.stop_word && tally.count >= minimum) words.push_back({word, tally.count});
  }
  const auto before = [](const WordCount& a, const WordCount& b) {
    // Ties go by byte order, so the result does not depend on the order of the table. "zone" comes
    // before "été", since "z" is 0x7A and "é" starts with 0xC3.
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  };
  // Capped so that the middle iterator cannot pass the end: a limit of 10 with four words keeps
  // four.
  const auto kept = std::min(limit, words.size());
  std::partial_sort(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kept), words.end(), before);
  words.resize(kept);
  return words;
}

}  // namespace ulo::stats
