#include "services/recognizer_key.hpp"

#include <cstdlib>

#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

std::optional<std::string> non_blank(std::string_view text) {
  const auto trimmed = llm::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> stored_key(platform::SecretStore* secrets) {
  if (secrets == nullptr) return std::nullopt;
  const auto stored = secrets->load(kRecognizerKeyService, kRecognizerKeyAccount);
  if (!stored) {
    log::warn("ulo_voice::recognition_server", "keyring read failed for recognizer key", {{"error", stored.error()}});
    return std::nullopt;
  }
  return *stored ? non_blank(**stored) : std::nullopt;
}

}  // namespace

std::optional<std::string> read_recognizer_key(platform::SecretStore* secrets) {
  if (auto key = stored_key(secrets)) return key;
  const char* environment = std::getenv(kRecognizerKeyEnvironmentVariable);
  return environment ? non_blank(environment) : std::nullopt;
}

bool recognizer_key_stored(platform::SecretStore* secrets) { return stored_key(secrets).has_value(); }

}  // namespace ulo::app
