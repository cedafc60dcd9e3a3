/*
 * Builds the JSON body of a streaming chat request, with the system prompt first and the user
 * message second.
 */
#include "ulo/llm/chat_request.hpp"

#include <nlohmann/json.hpp>

namespace ulo::llm {

std::expected<std::string, std::string> chat_request_body(const ChatRequest& request) {
  nlohmann::ordered_json body;
  body["model"] = request.model;
  body["messages"] = nlohmann::ordered_json::array({{{"role", "system"}, {"content", request.system_prompt}},
                                                    {{"role", "user"}, {"content", request.user_message}}});
  body["stream"] = true;
  body["temperature"] = request.temperature;
  body["max_tokens"] = request.max_tokens;
  // dump throws when a string is not valid UTF-8; the caller gets that as an error value.
  try {
    return body.dump();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(error.what());
  }
}

}  // namespace ulo::llm
