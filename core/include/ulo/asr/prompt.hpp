#pragma once
// The initial prompt that biases the recogniser towards the user's
// vocabulary, and, without punctuation, towards unpunctuated output.

#include <cstddef>
#include <span>
#include <string>

namespace ulo::asr {

inline constexpr std::size_t kPromptTermBudget = 760;  // bytes, each term costing its length + 2
inline constexpr std::size_t kPromptTermLimit = 40;
inline constexpr std::size_t kPromptByteLimit = 800;

// Keeps the longest run of final non-blank terms that fits the budget (at most
// 40), in their order. Empty text means no prompt.
std::string initial_prompt(std::span<const std::string> terms, bool punctuate);

}  // namespace ulo::asr
