#pragma once
// The streamed answer of an OpenAI-compatible server: "data:" lines holding
// one chunk each, "data: [DONE]" at the end. Real servers also send a first
// chunk with only a role, empty or null deltas, reasoning fields, a usage
// chunk without choices and comment lines; all of that carries no text.

#include <optional>
#include <string>
#include <string_view>

namespace ulo::llm {

struct ChatChunk {
  bool done = false;                         // the "[DONE]" marker
  bool error = false;                        // an {"error": …} object
  std::optional<std::string> content;        // choices[0].delta.content
  std::optional<std::string> finish_reason;  // choices[0].finish_reason ("stop", "length", …)
  bool operator==(const ChatChunk&) const = default;
};

// One "data" value; nullopt when it is neither the end marker nor a chunk.
std::optional<ChatChunk> parse_chat_chunk(std::string_view data);

// The human-readable message of an error body ({"error":{"message":…}},
// {"error":"…"} or {"message":…}); nullopt when the body says none.
std::optional<std::string> error_body_message(std::string_view body);

}  // namespace ulo::llm
