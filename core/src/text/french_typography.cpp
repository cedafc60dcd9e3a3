#include "ulo/text/french_typography.hpp"

#include "ulo/unicode.hpp"

namespace ulo::french_typography {
namespace {

constexpr char32_t narrow_space = U'\u202F';
constexpr char32_t no_break_space = U'\u00A0';
constexpr char32_t open_quote = U'\u00AB';
constexpr char32_t close_quote = U'\u00BB';

bool is_high_mark(char32_t c) { return c == U';' || c == U':' || c == U'!' || c == U'?'; }
bool is_plain_space(char32_t c) { return c == U' ' || c == U'\t'; }
bool is_fixed_space(char32_t c) { return c == narrow_space || c == no_break_space; }
// What may follow "?" or "!" that ends a sentence: "(vraiment ?)", "?»".
bool closes(char32_t c) { return std::u32string_view(U")]\u00BB\u201D\"'\u2019.,\u2026").find(c) != std::u32string_view::npos; }

class Typesetter {
 public:
  explicit Typesetter(std::u32string text) : in_(std::move(text)) {}

  std::string run();

 private:
  // The run of characters that are not white space around `at`.
  std::u32string_view token_at(std::size_t at) const;
  bool in_address(std::size_t at) const;
  bool marks_end_here(std::size_t from, std::size_t to) const;
  // Something stands before `at` on its line, so a space may be set there.
  bool follows_text(std::size_t at) const;
  // Sets the narrow space before what comes next: in place of the plain
  // spaces just written, or added when there were none.
  void narrow_space_before();

  std::u32string in_;
  std::u32string out_;
};

std::u32string_view Typesetter::token_at(std::size_t at) const {
  std::size_t start = at;
  while (start > 0 && !unicode::is_white_space(in_[start - 1])) --start;
  std::size_t end = at;
  while (end < in_.size() && !unicode::is_white_space(in_[end])) ++end;
  return std::u32string_view(in_).substr(start, end - start);
}

bool Typesetter::in_address(std::size_t at) const {
  const auto token = token_at(at);
  if (token.find(U"://") != std::u32string_view::npos || token.find(U"www.") != std::u32string_view::npos) return true;
  const auto at_sign = token.find(U'@');
  return at_sign != std::u32string_view::npos && at_sign > 0 && at_sign + 1 < token.size() &&
         unicode::is_alphanumeric(token[at_sign - 1]) && unicode::is_alphanumeric(token[at_sign + 1]);
}

// Marks in [from, to) end a word: white space, the end or a closing quote
// follows, or, for "?" and "!", another closing mark. Otherwise they sit
// inside something: 15:30, std::string, an emoticon ":)".
bool Typesetter::marks_end_here(std::size_t from, std::size_t to) const {
  if (to == in_.size() || unicode::is_white_space(in_[to]) || in_[to] == close_quote) return true;
  for (std::size_t i = from; i < to; ++i) {
    if (in_[i] == U':' || in_[i] == U';') return false;
  }
  return closes(in_[to]);
}

bool Typesetter::follows_text(std::size_t at) const {
  std::size_t before = at;
  while (before > 0 && is_plain_space(in_[before - 1])) --before;
  return before > 0 && !unicode::is_white_space(in_[before - 1]) && in_[before - 1] != U'(' &&
         in_[before - 1] != U'[' && in_[before - 1] != open_quote;
}

void Typesetter::narrow_space_before() {
  while (!out_.empty() && is_plain_space(out_.back())) out_.pop_back();
  out_.push_back(narrow_space);
}

std::string Typesetter::run() {
  out_.reserve(in_.size() + in_.size() / 16);
  for (std::size_t i = 0; i < in_.size();) {
    const char32_t c = in_[i];
    if (is_high_mark(c) || c == close_quote) {
      std::size_t end = i + 1;
      while (is_high_mark(c) && end < in_.size() && is_high_mark(in_[end])) ++end;
      const bool fixed = i > 0 && is_fixed_space(in_[i - 1]);
      if (!fixed && follows_text(i) && !in_address(i) && (c == close_quote || marks_end_here(i, end))) {
        narrow_space_before();
      }
      out_.append(in_, i, end - i);
      i = end;
      continue;
    }
    out_.push_back(c);
    ++i;
    if (c == open_quote && i < in_.size() && !is_fixed_space(in_[i]) && !in_address(i - 1)) {
      std::size_t next = i;
      while (next < in_.size() && is_plain_space(in_[next])) ++next;
      if (next < in_.size() && !unicode::is_white_space(in_[next])) {
        out_.push_back(narrow_space);
        i = next;
      }
    }
  }
  return unicode::encode(out_);
}

}  // namespace

std::string apply(std::string_view text) { return Typesetter(unicode::decode(text)).run(); }

}  // namespace ulo::french_typography
