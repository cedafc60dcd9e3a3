#pragma once
// The language-model service of the user's choice, with the key found for it
// in the secret store or the environment. Cleanup, command mode and the
// settings page's checks all start here.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ulo/llm/model_service.hpp"
#include "ulo/platform/secret_store.hpp"

namespace ulo::llm {

inline constexpr std::string_view kKeyService = "com.quenlar.voice";
inline constexpr const char* kAnthropicKeyVariable = "ANTHROPIC_API_KEY";
inline constexpr const char* kOpenAiKeyVariable = "ULO_LLM_API_KEY";

struct FoundKey {
  std::optional<std::string> key;  // trimmed; none when blank everywhere
  bool from_store = false;
  bool from_environment = false;
};

// The stored key of the service (trimmed), else its environment variable.
// A store failure is logged and treated as no stored key.
FoundKey find_model_key(LlmProvider provider, std::string_view base_url, platform::SecretStore& secrets);

std::expected<ModelService, ServiceRefusal> find_model_service(const ModelChoice& choice,
                                                               platform::SecretStore& secrets,
                                                               const Endpoints& endpoints);

}  // namespace ulo::llm
