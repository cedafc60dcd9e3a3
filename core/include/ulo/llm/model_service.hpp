#pragma once
// Which language-model service a cleanup or a command goes to, decided from
// the user's choice, the deployment's endpoints and the key found for that
// service. A choice that cannot be served is a refusal with a stable reason
// code: nothing is sent then, not even a warm-up.

#include <expected>
#include <optional>
#include <string>

#include "ulo/llm/protocol.hpp"
#include "ulo/llm/routes.hpp"
#include "ulo/net/endpoint.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::llm {

// The settings that pick the service.
struct ModelChoice {
  LlmProvider provider = LlmProvider::anthropic;
  std::string base_url;  // `llmBaseUrl`
  std::string model;     // `llmModel`
  bool local_only = false;

  static ModelChoice of(const VoiceSettings& settings);
};

struct ModelService {
  Protocol protocol = Protocol::messages;
  std::string route_name;  // "provider", "proxy" or "openai"
  HttpRoute answer;        // where streamed answers are asked for
  std::optional<HttpRoute> warm_up;  // none where opening a connection costs nothing
  std::string model;       // the chat-completions model id; empty for messages
  net::Reach reach = net::Reach::internet;
  bool cleartext = false;
  // A loopback server the user chose: nothing leaves the machine.
  bool on_this_machine = false;
};

struct ServiceRefusal {
  // "not_configured", "model_missing", "invalid_url", "insecure_url", "refused_by_privacy"
  std::string reason;
  std::string detail;  // English, for logs
  bool operator==(const ServiceRefusal&) const = default;
};

// `key` is the one stored (or in the environment) for the chosen service.
// Strict local mode admits only a loopback server the user chose.
std::expected<ModelService, ServiceRefusal> resolve_model_service(const ModelChoice& choice,
                                                                  const Endpoints& endpoints,
                                                                  const std::optional<std::string>& key);

inline constexpr std::string_view kAnthropicKeyAccount = "anthropic-cleanup-key";

// The secret-store account of the chosen service's key: the Anthropic item,
// or one item per OpenAI-compatible origin. None for an invalid base URL.
std::optional<std::string> key_account(LlmProvider provider, std::string_view base_url);

}  // namespace ulo::llm
