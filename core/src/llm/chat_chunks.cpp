/*
 * Parses one data value of a streamed chat reply into a ChatChunk, and finds the message in an
 * error body. Members that are missing or of the wrong type leave their field empty, while data
 * that is not a JSON object gives nothing at all.
 */
#include "ulo/llm/chat_chunks.hpp"

#include "ulo/json_text.hpp"

namespace ulo::llm {
namespace {

constexpr std::string_view kDoneMarker = "[DONE]";

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
  // Lets callers pass a member of unknown type, such as a null "delta".
  if (!object.is_object()) return std::nullopt;
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

void read_first_choice(const nlohmann::json& choices, ChatChunk& chunk) {
  if (!choices.is_array() || choices.empty() || !choices.front().is_object()) return;
  const auto& choice = choices.front();
  // A null reason stays empty, so a chunk in mid-answer does not count as the end.
  chunk.finish_reason = string_member(choice, "finish_reason");
  if (const auto delta = choice.find("delta"); delta != choice.end()) chunk.content = string_member(*delta, "content");
}

}  // namespace

std::optional<ChatChunk> parse_chat_chunk(std::string_view data) {
  data = trim_blanks(data);
  // Tested before parsing, because the marker is not valid JSON.
  if (data == kDoneMarker) {
    ChatChunk done;
    done.done = true;
    return done;
  }
  const auto parsed = parse_json(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  ChatChunk chunk;
  // A null "error" means no error. With a real one the choices are not read.
  if (const auto error = parsed->find("error"); error != parsed->end() && !error->is_null()) {
    chunk.error = true;
    return chunk;
  }
  if (const auto choices = parsed->find("choices"); choices != parsed->end()) read_first_choice(*choices, chunk);
  return chunk;
}

std::optional<std::string> error_body_message(std::string_view body) {
  const auto parsed = parse_json(trim_blanks(body));
  if (!parsed || !parsed->is_object()) return std::nullopt;
  // Tries three shapes in turn: "error" as a string, "error" as an object with a "message", then a
  // top-level "message".
  if (const auto error = parsed->find("error"); error != parsed->end()) {
    if (error->is_string()) return error->get<std::string>();
    if (auto message = string_member(*error, "message")) return message;
  }
  return string_member(*parsed, "message");
}

}  // namespace ulo::llm
