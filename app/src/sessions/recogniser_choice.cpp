/*
 * Decides what will transcribe speech, from two facts: whether the settings' server address is
 * admitted and whether a loaded local model was passed in. The server path goes through
 * server_recogniser(), whose refusal is either logged and replaced by the local model or handed to
 * the caller.
 */
#include "sessions/recogniser_choice.hpp"

#include <fmt/format.h>

#include "services/recogniser_fallback.hpp"
#include "services/recognizer_key.hpp"
#include "services/server_recogniser.hpp"
#include "ulo/log.hpp"
#include "ulo/net/endpoint.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
Result<std::shared_ptr<const ServerRecogniser>> server_recogniser(const VoiceSettings& settings,
                                                                  platform::SecretStore* secrets) {
  // Admission comes before the key is read, so a refused address returns without touching the
  // secret store.
  const auto admitted = net::admit_endpoint(settings.recognizer_url, settings.local_only);
  if (!admitted) {
    const auto refusal = std::string(net::refusal_code(admitted.error()));
    return fail(Refusal::recognition_server_refused, fmt::format("Serveur de reconnaissance refusé : {}", refusal),
                {{"refusal", refusal}});
  }
  RecognitionServer server{settings.recognizer_url, settings.recognizer_kind, settings.recognizer_model,
                           read_recognizer_key(secrets)};
  return std::make_shared<ServerRecogniser>(std::move(server));
}

Result<std::shared_ptr<const Recogniser>> choose_recogniser(const VoiceSettings& settings,
                                                            std::optional<WhisperEngine> local,
                                                            platform::SecretStore* secrets,
                                                            std::function<void()> fell_back) {
  if (settings.recognizer == Recognizer::local) {
    // This is a successful Result holding a null pointer, so a caller has to test the pointer as
    // well as the result.
    if (!local) return nullptr;
    return std::make_shared<WhisperRecogniser>(std::move(*local));
  }
  auto server = server_recogniser(settings, secrets);
  if (!server) {
    if (!local) return std::unexpected(server.error());
    log::warn(log_targets::recognition_server, "serveur de reconnaissance refusé, transcription locale",
              {{"error", server.error().message()}});
    return std::make_shared<WhisperRecogniser>(std::move(*local));
  }
  // With no local model there is nothing to fall back to, so `fell_back` is dropped and is never
  // called.
  if (!local) return std::shared_ptr<const Recogniser>(std::move(*server));
  return std::make_shared<RecogniserWithFallback>(std::move(*server), std::move(*local), std::move(fell_back));
}

}  // namespace ulo::app
