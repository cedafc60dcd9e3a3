#pragma once
// What the model is told in command mode: a system prompt for rewriting a
// selection or one for generating text at the cursor, the user message that
// carries the spoken instruction (and the selection), and the request body.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::command {

// The fixed system prompts (program data, sent byte for byte).
std::string_view rewrite_prompt();
std::string_view generate_prompt();

// A selection counts only when it holds something besides white space.
bool is_usable_selection(const std::optional<std::string>& selection);

struct Prompt {
  std::string_view system;
  std::string user_message;
};

// `instruction` is already trimmed; a usable selection picks the rewrite
// prompt and is quoted as captured, otherwise the generate prompt is used.
Prompt build_prompt(std::string_view instruction, const std::optional<std::string>& selection);

// The JSON body of the streamed request, keys in wire order. Fails when the
// texts cannot be serialised (invalid UTF-8).
std::expected<std::string, std::string> request_body(const Prompt& prompt);

// The same request for an OpenAI-compatible server and its `model` id.
std::expected<std::string, std::string> chat_body(const Prompt& prompt, std::string_view model);

}  // namespace ulo::command
