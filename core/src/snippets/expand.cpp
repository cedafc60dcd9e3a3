#include <algorithm>

#include "ulo/snippets.hpp"
#include "ulo/unicode.hpp"

namespace ulo::snippets {
namespace {

bool is_blank(std::u32string_view text) { return std::ranges::all_of(text, unicode::is_white_space); }

bool is_word_character(char32_t c) {
  if (c < 0x80) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'\'' ||
           c == U'-' || c == U'_';
  }
  return unicode::is_alphanumeric(c);
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

std::u32string replacement_for(const Snippet& snippet, std::optional<std::string_view> focused_app,
                               const Clock& clock) {
  std::string expansion = unicode::to_valid_utf8(snippet.expansion);
  if (expansion.find("{{") != std::string::npos) {
    const LocalTime now = clock();
    replace_all(expansion, "{{date}}", format_date(now));
    replace_all(expansion, "{{time}}", format_time(now));
    replace_all(expansion, "{{focusedApp}}", unicode::to_valid_utf8(focused_app.value_or("")));
  }
  return unicode::decode(expansion);
}

// The lower-cased text with, for each of its positions, the position of the
// character of `text` it came from (a character may lower-case to several).
struct LoweredText {
  std::u32string lower;
  std::vector<std::size_t> origin;  // one entry per lower-case character, plus the end
};

LoweredText lower_with_origins(std::u32string_view text) {
  LoweredText lowered;
  lowered.lower.reserve(text.size());
  lowered.origin.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unicode::append_lower(lowered.lower, text[i]);
    lowered.origin.resize(lowered.lower.size(), i);
  }
  lowered.origin.push_back(text.size());
  return lowered;
}

// A match in the lower-cased text stands for whole characters of the text
// only when it starts and ends on the boundary of one character's lower case.
bool on_boundary(const LoweredText& lowered, std::size_t at) {
  return at == 0 || at == lowered.lower.size() || lowered.origin[at] != lowered.origin[at - 1];
}

std::u32string replace_trigger(std::u32string_view text, std::u32string_view lower_trigger,
                               std::u32string_view replacement) {
  const LoweredText lowered = lower_with_origins(text);
  std::u32string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // in `text`
  std::size_t scan = 0;    // in `lowered.lower`
  for (std::size_t found = lowered.lower.find(lower_trigger, scan); found != std::u32string::npos;
       found = lowered.lower.find(lower_trigger, scan)) {
    const std::size_t found_end = found + lower_trigger.size();
    const std::size_t start = lowered.origin[found];
    const std::size_t end = lowered.origin[found_end];
    const bool whole_characters = on_boundary(lowered, found) && on_boundary(lowered, found_end);
    const bool free_before = start == 0 || !is_word_character(text[start - 1]);
    const bool free_after = end == text.size() || !is_word_character(text[end]);
    if (whole_characters && free_before && free_after) {
      out.append(text.substr(copied, start - copied));
      out.append(replacement);
      copied = end;
      scan = found_end;
    } else {
      scan = found + 1;
    }
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string expand(std::string_view text, const std::vector<Snippet>& snippets,
                   std::optional<std::string_view> focused_app, const Clock& clock) {
  std::u32string current = unicode::decode(text);
  if (current.empty() || is_blank(current) || snippets.empty()) return unicode::encode(current);

  struct Trigger {
    const Snippet* snippet;
    std::u32string decoded;
  };
  std::vector<Trigger> triggers;
  for (const auto& snippet : snippets) {
    std::u32string trigger = unicode::decode(snippet.trigger);
    if (!is_blank(trigger)) triggers.push_back({&snippet, std::move(trigger)});
  }
  std::ranges::stable_sort(triggers, [](const Trigger& a, const Trigger& b) { return a.decoded.size() > b.decoded.size(); });

  for (const auto& [snippet, trigger] : triggers) {
    const std::u32string replacement = replacement_for(*snippet, focused_app, clock);
    current = replace_trigger(current, unicode::to_lower(trigger), replacement);
  }
  return unicode::encode(current);
}

}  // namespace ulo::snippets
