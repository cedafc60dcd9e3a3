#pragma once
// A UTF-8 text together with its lower-cased copy, kept in step while
// snippets rewrite it, so the text is lower-cased once rather than once per
// snippet. When every character's lower case has the same encoded length
// (all of French does) byte positions are shared; otherwise a map from each
// lower-case byte to the character it came from is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulo::snippets {

class CasedText {
 public:
  CasedText() = default;
  // `text` must be well-formed UTF-8.
  explicit CasedText(std::string text);

  const std::string& text() const { return text_; }
  const std::string& lower() const { return lower_; }
  // Byte offset in `text()` of the character that lower-case byte `lower_at` came from.
  std::size_t origin(std::size_t lower_at) const;
  // `lower_at` falls between the lower-case forms of two characters.
  bool on_boundary(std::size_t lower_at) const;

  void clear();
  // Appends bytes [begin, end) of `source` (character boundaries), with their lower case.
  void append(const CasedText& source, std::size_t begin, std::size_t end);
  void append(const CasedText& source) { append(source, 0, source.text_.size()); }

 private:
  std::size_t lower_position(std::size_t text_at) const;
  void keep_position_maps();

  std::string text_;
  std::string lower_;
  bool same_positions_ = true;
  // Only when !same_positions_: per lower byte its character's text offset,
  // per text byte the lower offset of its character's lower case.
  std::vector<std::uint32_t> origin_;
  std::vector<std::uint32_t> lower_start_;
};

}  // namespace ulo::snippets
