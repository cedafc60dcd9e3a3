/*
 * Removes the passages between think tags from a text that arrives in fragments. Each fragment is
 * added to what the last call held back, then split at the tags, and only the text outside them is
 * returned. A fragment may end in the middle of a tag, so an ending that could begin one is kept
 * for the next call. Call flush after the last fragment to get back held text that turned out not
 * to be a tag.
 */
#include "ulo/llm/reasoning_filter.hpp"

#include <algorithm>

namespace ulo::llm {
namespace {

constexpr std::string_view kOpen = "<think>";
constexpr std::string_view kClose = "</think>";

// The length of the longest end of `text` that begins `tag` (shorter than it).
std::size_t partial_tag_at_end(std::string_view text, std::string_view tag) {
  // Tries the longest ending first. For "abc<th" and the opening tag, lengths 6, 5 and 4 fail and
  // 3 matches, so "<th" is held. A complete tag is never measured here because feed has already
  // searched for it.
  for (auto length = std::min(text.size(), tag.size() - 1); length > 0; --length) {
    if (tag.starts_with(text.substr(text.size() - length))) return length;
  }
  return 0;
}

}  // namespace

std::string ReasoningFilter::feed(std::string_view fragment) {
  pending_.append(fragment);
  std::string visible;
  // A view into pending_, which must therefore stay unchanged until the loop is done.
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const auto tag = inside_ ? kClose : kOpen;
    if (const auto found = rest.find(tag); found != std::string_view::npos) {
      if (!inside_) visible.append(rest.substr(0, found));
      // The tag itself is dropped and the state flips, so the next turn looks for the opposite
      // tag. One fragment can hold several passages.
      rest.remove_prefix(found + tag.size());
      inside_ = !inside_;
      continue;
    }
    // Needed inside a passage too: a closing tag split over two fragments would otherwise be
    // missed and all later text swallowed.
    const auto held = partial_tag_at_end(rest, tag);
    if (!inside_) visible.append(rest.substr(0, rest.size() - held));
    rest = rest.substr(rest.size() - held);
    break;
  }
  // Builds a new string before assigning, because rest still points into pending_.
  pending_ = std::string(rest);
  return visible;
}

std::string ReasoningFilter::flush() {
  // Outside a passage, a held "<th" was plain text after all and is returned. Inside one, the
  // remainder belongs to reasoning that was never closed and is dropped.
  std::string held = inside_ ? std::string() : std::move(pending_);
  pending_.clear();
  return held;
}

}  // namespace ulo::llm
