#include "services/model_service.hpp"

#include <cstdlib>

#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::llm {
namespace {

std::optional<std::string> non_blank(std::string_view text) {
  const auto trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> stored_key(std::string_view account, platform::SecretStore& secrets) {
  const auto stored = secrets.load(kKeyService, account);
  if (!stored) {
    log::warn(app::log_targets::cleanup, "keyring read failed for cleanup key", {{"error", stored.error()}});
    return std::nullopt;
  }
  return *stored ? non_blank(**stored) : std::nullopt;
}

}  // namespace

FoundKey find_model_key(LlmProvider provider, std::string_view base_url, platform::SecretStore& secrets) {
  FoundKey found;
  if (const auto account = key_account(provider, base_url)) {
    found.key = stored_key(*account, secrets);
    found.from_store = found.key.has_value();
  }
  if (found.key) return found;
  const char* variable = provider == LlmProvider::anthropic ? kAnthropicKeyVariable : kOpenAiKeyVariable;
  const char* environment = std::getenv(variable);
  found.key = environment ? non_blank(environment) : std::nullopt;
  found.from_environment = found.key.has_value();
  return found;
}

std::expected<ModelService, ServiceRefusal> find_model_service(const ModelChoice& choice,
                                                               platform::SecretStore& secrets,
                                                               const Endpoints& endpoints) {
  return resolve_model_service(choice, endpoints, find_model_key(choice.provider, choice.base_url, secrets).key);
}

}  // namespace ulo::llm
