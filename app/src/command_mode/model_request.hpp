#pragma once
// The command-mode call to the language model: its own pooled HTTP client
// (longer total time-out than cleanup, since a generated answer may be long),
// the same routes and event stream as cleanup, and no fallback text.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "services/streaming_http_client.hpp"
#include "ulo/error.hpp"
#include "ulo/llm/command_prompt.hpp"
#include "ulo/llm/model_service.hpp"
#include "ulo/llm/routes.hpp"

namespace ulo::command {

struct Connection {
  llm::Endpoints endpoints = llm::Endpoints::from_environment();
  llm::HttpTimeouts timeouts{std::chrono::milliseconds(1500), std::chrono::milliseconds(7000),
                             std::chrono::milliseconds(60000)};
};

// Receives the untrimmed answer so far, at most every 50 ms, then the final
// output once more.
using ProgressSink = std::function<void(const std::string& answer_so_far)>;

// Sends `prompt` to the chosen service with `key` (the Messages API: to the
// provider with a key, else to the proxy) and returns the cleaned-up answer.
// The body's size is counted as sent text before the request leaves, unless
// the service is on this machine.
Result<std::string> ask_model(const Prompt& prompt, const std::optional<std::string>& key,
                              const ProgressSink& progress, const Connection& connection = {},
                              const llm::ModelChoice& choice = {});

}  // namespace ulo::command
