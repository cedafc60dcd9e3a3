#include "ulo/text/spoken_formatting.hpp"

#include <optional>
#include <vector>

#include "spoken_commands.hpp"
#include "ulo/unicode.hpp"
#include "word_tokens.hpp"

namespace ulo::spoken_formatting {
namespace {

using text::Command;
using text::Mark;

// How a mark sits among the words. Spaces before "? ! : ;" and inside « »
// are plain here; French typography narrows them later when it applies.
struct MarkStyle {
  std::string_view text;
  bool space_before;
  bool space_after;
  // The recogniser's own punctuation next to the command gives way to it.
  bool replaces_punctuation_before;
  bool replaces_punctuation_after;
  bool ends_sentence;
};

MarkStyle style_of(Mark mark) {
  switch (mark) {
    case Mark::comma: return {",", false, true, true, true, false};
    case Mark::period: return {".", false, true, true, true, true};
    case Mark::question: return {"?", true, true, true, true, true};
    case Mark::exclamation: return {"!", true, true, true, true, true};
    case Mark::colon: return {":", true, true, true, true, false};
    case Mark::semicolon: return {";", true, true, true, true, false};
    case Mark::ellipsis: return {"\u2026", false, true, true, true, false};
    case Mark::line_break: return {"\n", false, false, false, true, true};
    case Mark::paragraph: return {"\n\n", false, false, false, true, true};
    case Mark::open_quote: return {"\u00AB", true, true, false, true, false};
    case Mark::close_quote: return {"\u00BB", true, true, false, false, false};
    case Mark::open_parenthesis: return {"(", true, false, false, true, false};
    case Mark::close_parenthesis: return {")", false, true, false, false, false};
  }
  return {"", false, false, false, false, false};
}

bool is_blank(std::string_view separator) {
  return separator.find_first_not_of(" \t") == std::string_view::npos;
}

std::string without_punctuation(std::string_view separator) {
  std::string kept;
  for (std::size_t i = 0; i < separator.size(); i = unicode::next_code_point(separator, i)) {
    const char32_t c = unicode::code_point_at(separator, i);
    if (std::u32string_view(U",.;:!?\u2026").find(c) == std::u32string_view::npos) unicode::append_utf8(kept, c);
  }
  return kept;
}

// A capital for the first letter, unless the word already has one ("iPhone").
std::string capitalised(std::string_view word) {
  std::u32string points = unicode::decode(word);
  for (const char32_t c : points) {
    if (unicode::is_uppercase(c)) return std::string(word);
  }
  points.front() = unicode::to_title(points.front());
  return unicode::encode(points);
}

class Writer {
 public:
  // The separator between the previous element and the next one (a word, a
  // command, or nothing at the end of the text).
  void separator(std::string_view text, const std::optional<MarkStyle>& next, bool at_end) {
    std::string kept(text);
    if ((previous_ && previous_->replaces_punctuation_after) || (next && next->replaces_punctuation_before)) {
      kept = without_punctuation(kept);
    }
    if (previous_) {
      if (is_blank(kept)) {
        kept.assign(!at_end && previous_->space_after ? 1 : 0, ' ');
      } else if (!previous_->space_after) {
        kept.erase(0, kept.find_first_not_of(" \t"));
      } else if (kept.front() != ' ' && kept.front() != '\t' && kept.front() != '\n') {
        kept = " " + kept;
      }
    }
    out_ += kept;
  }

  void mark(const MarkStyle& style) {
    out_.erase(out_.find_last_not_of(" \t") + 1);
    if (style.space_before && !out_.empty() && !out_.ends_with('\n') && !out_.ends_with('(')) out_ += ' ';
    out_ += style.text;
    previous_ = style;
    capital_ = style.ends_sentence;
  }

  void word(std::string_view text) {
    out_ += capital_ ? capitalised(text) : std::string(text);
    previous_.reset();
    capital_ = false;
  }

  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  // The mark just written, while no word has followed it.
  std::optional<MarkStyle> previous_;
  // The text starts a sentence.
  bool capital_ = true;
};

}  // namespace

std::string apply(std::string_view text) {
  std::string valid = unicode::to_valid_utf8(text);
  const text::WordTokens tokens = text::split_words(valid);
  std::vector<std::optional<Command>> commands(tokens.size());
  bool any = false;
  for (std::size_t i = 0; i < tokens.size();) {
    commands[i] = text::command_at(tokens, i);
    any = any || commands[i].has_value();
    i += commands[i] ? commands[i]->words : 1;
  }
  if (!any) return valid;

  Writer writer;
  for (std::size_t i = 0; i < tokens.size();) {
    if (const auto& command = commands[i]) {
      const MarkStyle style = style_of(command->mark);
      writer.separator(tokens.separators[i], style, false);
      writer.mark(style);
      i += command->words;
    } else {
      writer.separator(tokens.separators[i], std::nullopt, false);
      writer.word(tokens.written[i]);
      i += 1;
    }
  }
  writer.separator(tokens.tail, std::nullopt, true);
  return writer.take();
}

}  // namespace ulo::spoken_formatting
