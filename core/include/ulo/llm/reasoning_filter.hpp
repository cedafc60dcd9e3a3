#pragma once
// Reasoning models write their thinking between <think> and </think> before
// the answer; none of it may reach the pasted text. Fragments arrive cut
// anywhere, tags included, so a possible start of a tag is held back until
// the next fragment tells.

#include <string>
#include <string_view>

namespace ulo::llm {

class ReasoningFilter {
 public:
  // The visible text of one more fragment.
  std::string feed(std::string_view fragment);
  // At the end of the answer: text held back as a possible tag start, unless
  // it was inside an unclosed block.
  std::string flush();

 private:
  std::string pending_;
  bool inside_ = false;
};

}  // namespace ulo::llm
