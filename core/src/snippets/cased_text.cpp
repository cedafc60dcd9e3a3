/*
 * Builds and extends a text and its lower-case copy so that a match found in the copy can be cut
 * out of the original. The constructor lower-cases one character at a time and records offsets in
 * both directions, then drops them if the two strings turn out to share byte positions. append
 * copies the lower case of its source instead of computing it again, and switches the target to
 * explicit maps when either side needs them.
 */
#include "cased_text.hpp"

#include "ulo/unicode.hpp"

namespace ulo::snippets {
namespace {

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

CasedText::CasedText(std::string text) : text_(std::move(text)) {
  const std::u32string characters = unicode::decode(text_);
  std::u32string lowered;
  std::vector<std::uint32_t> origin;
  std::vector<std::uint32_t> lower_start;
  std::size_t text_at = 0;
  for (char32_t c : characters) {
    const std::size_t encoded_length = utf8_length(c);
    const std::size_t lower_at = lower_.size();
    lowered.clear();
    unicode::append_lower(lowered, c);
    for (char32_t lower_c : lowered) unicode::append_utf8(lower_, lower_c);
    if (lowered.size() != 1 || lower_.size() - lower_at != encoded_length) same_positions_ = false;
    // resize fills only the bytes just added. The three-byte Kelvin sign lowers to a one-byte `k`;
    // followed by `a`, it gives origin {0, 3} and lower_start {0, 0, 0, 1}.
    origin.resize(lower_.size(), static_cast<std::uint32_t>(text_at));
    lower_start.resize(text_at + encoded_length, static_cast<std::uint32_t>(lower_at));
    text_at += encoded_length;
  }
  if (!same_positions_) {
    origin_ = std::move(origin);
    lower_start_ = std::move(lower_start);
  }
}

std::size_t CasedText::origin(std::size_t lower_at) const {
  if (same_positions_) return lower_at;
  // The end position has no map entry, yet a match reaching the end of the text asks for it.
  return lower_at == lower_.size() ? text_.size() : origin_[lower_at];
}

std::size_t CasedText::lower_position(std::size_t text_at) const {
  if (same_positions_) return text_at;
  return text_at == text_.size() ? lower_.size() : lower_start_[text_at];
}

bool CasedText::on_boundary(std::size_t lower_at) const {
  if (lower_at == 0 || lower_at >= lower_.size()) return true;
  if (same_positions_) return (static_cast<unsigned char>(lower_[lower_at]) & 0xC0) != 0x80;
  // Bytes with the same origin belong to one character, so a match cannot stop halfway through a
  // lower case made of several characters.
  return origin_[lower_at] != origin_[lower_at - 1];
}

void CasedText::clear() {
  text_.clear();
  lower_.clear();
  same_positions_ = true;
  origin_.clear();
  lower_start_.clear();
}

// Must run before the strings grow: the identity values stand for the shared positions of the
// bytes already held.
void CasedText::keep_position_maps() {
  if (!same_positions_) return;
  same_positions_ = false;
  origin_.resize(lower_.size());
  lower_start_.resize(text_.size());
  for (std::size_t i = 0; i < origin_.size(); ++i) origin_[i] = static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < lower_start_.size(); ++i) lower_start_[i] = static_cast<std::uint32_t>(i);
}

void CasedText::append(const CasedText& source, std::size_t begin, std::size_t end) {
  const std::size_t lower_begin = source.lower_position(begin);
  const std::size_t lower_end = source.lower_position(end);
  if (!(same_positions_ && source.same_positions_)) {
    keep_position_maps();
    // A shift may wrap below zero, and the 32-bit addition that follows wraps back: with 4 bytes
    // held and begin 10, source offset 12 becomes 6.
    const auto text_shift = static_cast<std::uint32_t>(text_.size() - begin);
    const auto lower_shift = static_cast<std::uint32_t>(lower_.size() - lower_begin);
    for (std::size_t i = lower_begin; i < lower_end; ++i) {
      origin_.push_back(static_cast<std::uint32_t>(source.origin(i)) + text_shift);
    }
    for (std::size_t i = begin; i < end; ++i) {
      lower_start_.push_back(static_cast<std::uint32_t>(source.lower_position(i)) + lower_shift);
    }
  }
  text_.append(source.text_, begin, end - begin);
  lower_.append(source.lower_, lower_begin, lower_end - lower_begin);
}

}  // namespace ulo::snippets
