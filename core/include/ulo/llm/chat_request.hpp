#pragma once
// The body of a streamed Chat Completions request: the system prompt as a
// "system" message and the user's text as the "user" message.

#include <expected>
#include <string>
#include <string_view>

namespace ulo::llm {

struct ChatRequest {
  std::string_view model;
  std::string_view system_prompt;
  std::string_view user_message;
  double temperature = 0.2;
  int max_tokens = 4096;
};

// Keys in wire order: model, messages, stream, temperature, max_tokens.
// Fails when the texts cannot be serialised (invalid UTF-8).
std::expected<std::string, std::string> chat_request_body(const ChatRequest& request);

}  // namespace ulo::llm
