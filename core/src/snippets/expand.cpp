/*
 * Replaces snippet triggers in a text with their expansions, ignoring case and accepting a trigger
 * only where it stands as a separate word. expand drops blank triggers, orders the rest from
 * longest to shortest and runs one replacement pass per snippet. Each pass searches the lower-case
 * copy, maps the match back to the original and assembles the result in a second buffer, which is
 * swapped in if anything was replaced. A later snippet therefore sees the text that earlier ones
 * inserted.
 */
#include <algorithm>

#include "cased_text.hpp"
#include "ulo/snippets.hpp"
#include "ulo/unicode.hpp"

namespace ulo::snippets {
namespace {

bool is_blank(std::u32string_view text) { return std::ranges::all_of(text, unicode::is_white_space); }

// Apostrophe, hyphen and underscore count as part of a word, so a trigger `mail` is left alone
// inside `e-mail`.
bool is_word_character(char32_t c) {
  if (c < 0x80) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'\'' ||
           c == U'-' || c == U'_';
  }
  return unicode::is_alphanumeric(c);
}

// The search resumes after the inserted value, so a value that contains the placeholder cannot
// cause an endless loop.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

CasedText replacement_for(const Snippet& snippet, std::optional<std::string_view> focused_app,
                               const Clock& clock) {
  // CasedText requires well-formed UTF-8, so the expansion and the application name are both
  // converted first.
  std::string expansion = unicode::to_valid_utf8(snippet.expansion);
  if (expansion.find("{{") != std::string::npos) {
    // One reading serves both date and time, so they cannot disagree around midnight. The
    // application name goes in last, which leaves any placeholder text inside it unexpanded.
    const LocalTime now = clock();
    replace_all(expansion, "{{date}}", format_date(now));
    replace_all(expansion, "{{time}}", format_time(now));
    replace_all(expansion, "{{focusedApp}}", unicode::to_valid_utf8(focused_app.value_or("")));
  }
  return CasedText(std::move(expansion));
}

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The characters on either side of a byte offset of well-formed UTF-8.
char32_t character_before(const std::string& text, std::size_t at) {
  // Needs `at` above zero, just as character_at needs `at` below the text size; replace_trigger
  // tests for the ends of the text before calling either.
  std::size_t lead = at - 1;
  while (lead > 0 && is_continuation_byte(text[lead])) --lead;
  return unicode::decode(std::string_view(text).substr(lead, at - lead)).front();
}

char32_t character_at(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && is_continuation_byte(text[end])) ++end;
  return unicode::decode(std::string_view(text).substr(at, end - at)).front();
}

// Rewrites `current` into `next` (both reused between snippets); false when
// the trigger was never accepted and `current` stays as it is.
bool replace_trigger(const CasedText& current, const std::string& lower_trigger, const CasedText& replacement,
                     CasedText& next) {
  // With trigger `btw` in `abc btw x`, the match covers bytes 4 to 7: bytes 0 to 4 are copied,
  // then the replacement, and the tail from byte 7 follows after the loop.
  const std::string& text = current.text();
  const std::string& lower = current.lower();
  bool replaced = false;
  std::size_t copied = 0;  // in `text`
  std::size_t scan = 0;    // in `lower`
  for (std::size_t found = lower.find(lower_trigger, scan); found != std::string::npos;
       found = lower.find(lower_trigger, scan)) {
    const std::size_t found_end = found + lower_trigger.size();
    const bool whole_characters = current.on_boundary(found) && current.on_boundary(found_end);
    const std::size_t start = current.origin(found);
    const std::size_t end = current.origin(found_end);
    const bool free_before = start == 0 || !is_word_character(character_before(text, start));
    const bool free_after = end == text.size() || !is_word_character(character_at(text, end));
    if (whole_characters && free_before && free_after) {
      // Clearing waits for the first accepted match, so a pass without one does no copying.
      if (!replaced) next.clear();
      replaced = true;
      next.append(current, copied, start);
      next.append(replacement);
      copied = end;
      scan = found_end;
    } else {
      // For trigger `a a` in `xa a a`, the match at 1 is refused because of the `x`, but the one
      // at 3 is valid; skipping the whole match would miss it.
      scan = found + 1;  // the next occurrence may overlap this one
    }
  }
  if (replaced) next.append(current, copied, text.size());
  return replaced;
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
    // is_blank is also true for an empty trigger, which must not get through: an accepted empty
    // match would leave the scan position where it was.
    if (!is_blank(trigger)) triggers.push_back({&snippet, std::move(trigger)});
  }
  // Longer triggers go first so that a short one cannot break up a longer one containing it.
  // Length is in characters, and equal lengths keep the caller's order.
  std::ranges::stable_sort(triggers, [](const Trigger& a, const Trigger& b) { return a.decoded.size() > b.decoded.size(); });

  CasedText cased(unicode::encode(current));
  CasedText next;
  for (const auto& [snippet, trigger] : triggers) {
    const std::string lower_trigger = unicode::to_lower_utf8(trigger);
    // The clock is read only for a snippet that is used.
    if (cased.lower().find(lower_trigger) == std::u32string::npos) continue;
    if (replace_trigger(cased, lower_trigger, replacement_for(*snippet, focused_app, clock), next)) {
      std::swap(cased, next);
    }
  }
  return cased.text();
}

}  // namespace ulo::snippets
