#include "ulo/asr/prompt.hpp"

#include <string_view>
#include <vector>

#include "ulo/asr/transcript_text.hpp"

namespace ulo::asr {
namespace {

// The last terms that fit the byte budget, in their original order.
std::vector<std::string_view> budgeted_terms(std::span<const std::string> terms) {
  std::vector<std::string_view> taken;
  std::size_t spent = 0;
  for (auto it = terms.rbegin(); it != terms.rend() && taken.size() < kPromptTermLimit; ++it) {
    if (trim_whitespace(*it).empty()) continue;
    const std::size_t cost = it->size() + 2;
    if (spent + cost > kPromptTermBudget) break;
    spent += cost;
    taken.emplace_back(*it);
  }
  return {taken.rbegin(), taken.rend()};
}

std::string join(const std::vector<std::string_view>& terms, std::string_view separator) {
  std::string joined;
  for (const auto term : terms) {
    if (!joined.empty()) joined += separator;
    joined += term;
  }
  return joined;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Cut at the last character boundary within the limit, then at the last space
// before it so no word is split.
void cap_length(std::string& prompt) {
  if (prompt.size() <= kPromptByteLimit) return;
  std::size_t cut = kPromptByteLimit;
  while (cut > 0 && is_continuation_byte(prompt[cut])) --cut;
  prompt.resize(cut);
  if (const auto space = prompt.rfind(' '); space != std::string::npos) prompt.resize(space);
}

}  // namespace

std::string initial_prompt(std::span<const std::string> terms, bool punctuate) {
  const auto taken = budgeted_terms(terms);
  std::string prompt;
  if (!taken.empty()) {
    prompt = punctuate ? "Notes de dictée mentionnant " + join(taken, ", ") + "."
                       : "notes de dictée mentionnant " + join(taken, " ");
  } else if (!punctuate) {
    prompt = "et donc voilà on note tout au fil de l'eau sans ponctuation";
  }
  cap_length(prompt);
  return prompt;
}

}  // namespace ulo::asr
