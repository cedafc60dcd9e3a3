#pragma once
// Language-model cleanup of a dictated piece: the key lookup, the streamed
// call with its fallbacks, and the connection warm-up. Every failure is an
// error value; the caller then inserts the uncleaned text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/model_service.hpp"
#include "services/streaming_http_client.hpp"
#include "ulo/error.hpp"
#include "ulo/llm/model_service.hpp"
#include "ulo/llm/routes.hpp"
#include "ulo/platform/secret_store.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::cleanup {

// The secret-store item that holds the user's provider key.
inline constexpr std::string_view kKeyService = llm::kKeyService;
inline constexpr std::string_view kKeyAccount = llm::kAnthropicKeyAccount;
inline constexpr const char* kKeyEnvironmentVariable = llm::kAnthropicKeyVariable;

struct Piece {
  std::string text;                         // the processed piece to clean
  std::string earlier_cleaned;              // cleaned earlier pieces of the dictation, may be empty
  std::optional<std::string> context_line;  // of the focused application's profile
  std::vector<std::string> vocabulary;      // `customVocabulary`
  CleanupModel model = CleanupModel::haiku;  // for the Messages API
  llm::ModelChoice service{};                // which service, from the settings
};

// Where the model is and how long to wait for it.
struct Connection {
  llm::Endpoints endpoints = llm::Endpoints::from_environment();
  llm::HttpTimeouts timeouts;
};

// Receives the text cleaned so far, earlier pieces included.
using ProgressSink = std::function<void(const std::string& text)>;

// The stored Anthropic key (trimmed), else ANTHROPIC_API_KEY (trimmed); none
// when both are blank. A store failure is logged and treated as no stored key.
std::optional<std::string> read_key(platform::SecretStore& secrets);

// One cleanup call: the text to insert (empty means nothing), or an error.
// The chosen service is looked up afresh, key included, for every call.
Result<std::string> clean(const Piece& piece, platform::SecretStore& secrets, const ProgressSink& progress,
                          const Connection& connection = {});

// Opens a pooled connection to the service in advance (nothing where it has
// no warm-up route); the outcome is only logged.
void warm_up(const llm::ModelService& service, const llm::HttpTimeouts& timeouts = {});

}  // namespace ulo::cleanup
