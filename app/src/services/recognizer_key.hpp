#pragma once
// The recognition server's API key: in the secret store, else from the
// environment (ULO_RECOGNIZER_API_KEY). Most self-hosted servers need none.

#include <optional>
#include <string>
#include <string_view>

#include "ulo/platform/secret_store.hpp"

namespace ulo::app {

inline constexpr std::string_view kRecognizerKeyService = "com.quenlar.voice";
inline constexpr std::string_view kRecognizerKeyAccount = "recognizer-key";
inline constexpr const char* kRecognizerKeyEnvironmentVariable = "ULO_RECOGNIZER_API_KEY";

// None when neither holds a non-blank key; a secret store that cannot be
// read is logged and the environment is used.
std::optional<std::string> read_recognizer_key(platform::SecretStore* secrets);

// Whether the secret store holds a non-blank key.
bool recognizer_key_stored(platform::SecretStore* secrets);

}  // namespace ulo::app
