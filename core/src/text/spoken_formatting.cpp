#include "ulo/text/spoken_formatting.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "spoken_commands.hpp"
#include "ulo/unicode.hpp"
#include "word_tokens.hpp"

namespace ulo::spoken_formatting {
namespace {

using text::Command;
using text::Mark;

// The recogniser's own punctuation next to a command that gives way to it.
constexpr std::u32string_view all_punctuation = U",.;:!?\u2026";
constexpr std::u32string_view weak_punctuation = U",;:";
constexpr std::u32string_view no_punctuation;

// How a mark sits among the words. Spaces before "? ! : ;" and inside « »
// are plain here; French typography narrows them later when it applies.
struct MarkStyle {
  std::string_view text;
  bool space_before;
  bool space_after;
  std::u32string_view replaces_before;
  std::u32string_view replaces_after;
  bool ends_sentence;
};

MarkStyle style_of(Mark mark) {
  switch (mark) {
    case Mark::comma: return {",", false, true, all_punctuation, all_punctuation, false};
    case Mark::period: return {".", false, true, all_punctuation, all_punctuation, true};
    case Mark::question: return {"?", true, true, all_punctuation, all_punctuation, true};
    case Mark::exclamation: return {"!", true, true, all_punctuation, all_punctuation, true};
    case Mark::colon: return {":", true, true, all_punctuation, all_punctuation, false};
    case Mark::semicolon: return {";", true, true, all_punctuation, all_punctuation, false};
    case Mark::ellipsis: return {"\u2026", false, true, all_punctuation, all_punctuation, false};
    case Mark::line_break: return {"\n", false, false, no_punctuation, all_punctuation, true};
    case Mark::paragraph: return {"\n\n", false, false, no_punctuation, all_punctuation, true};
    case Mark::open_quote: return {"\u00AB", true, true, no_punctuation, all_punctuation, false};
    case Mark::close_quote: return {"\u00BB", true, true, weak_punctuation, no_punctuation, false};
    case Mark::open_parenthesis: return {"(", true, false, no_punctuation, all_punctuation, false};
    case Mark::close_parenthesis: return {")", false, true, weak_punctuation, no_punctuation, false};
  }
  return {"", false, false, no_punctuation, no_punctuation, false};
}

// Marks that take no space before them here ("?!" stays together).
bool attaches_left(char32_t c) { return std::u32string_view(U",.;:!?\u2026)]\u00BB").find(c) != std::u32string_view::npos; }

bool is_blank(std::string_view separator) {
  return separator.find_first_not_of(" \t") == std::string_view::npos;
}

std::string without(std::string_view separator, std::u32string_view punctuation) {
  std::string kept;
  for (std::size_t i = 0; i < separator.size(); i = unicode::next_code_point(separator, i)) {
    const char32_t c = unicode::code_point_at(separator, i);
    if (punctuation.find(c) == std::u32string_view::npos) unicode::append_utf8(kept, c);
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
    if (previous_) kept = without(kept, previous_->replaces_after);
    if (next) kept = without(kept, next->replaces_before);
    if (previous_) {
      if (is_blank(kept)) {
        kept.assign(!at_end && previous_->space_after ? 1 : 0, ' ');
      } else if (!previous_->space_after) {
        kept.erase(0, kept.find_first_not_of(" \t"));
      } else if (const char32_t first = unicode::code_point_at(kept, 0);
                 !unicode::is_white_space(first) && !attaches_left(first)) {
        kept = " " + kept;
      }
    }
    out_ += kept;
  }

  void mark(const MarkStyle& style) {
    out_.erase(out_.find_last_not_of(" \t") + 1);
    const bool after_opening = out_.empty() || out_.ends_with('\n') || out_.ends_with('(');
    const bool doubled = (style.text == "?" || style.text == "!") && (out_.ends_with('?') || out_.ends_with('!'));
    if (style.space_before && !after_opening && !doubled) out_ += ' ';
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

// The command starting at each word, read from the start: a command's own
// words start none.
std::vector<std::optional<Command>> find_commands(const text::WordTokens& tokens) {
  std::vector<std::optional<Command>> commands(tokens.size());
  for (std::size_t i = 0; i < tokens.size();) {
    commands[i] = text::command_at(tokens, i);
    i += commands[i] ? commands[i]->words : 1;
  }
  return commands;
}

}  // namespace

std::string apply(std::string_view text) {
  std::string valid = unicode::to_valid_utf8(text);
  const text::WordTokens tokens = text::split_words(valid);
  const auto commands = find_commands(tokens);
  if (std::ranges::none_of(commands, [](const auto& command) { return command.has_value(); })) return valid;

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
