#pragma once
// Which recogniser a dictation uses, from the settings at its start: the
// local model, or the recognition server the user chose with the local model
// (when one is installed) as its fall-back.

#include <functional>
#include <memory>
#include <optional>

#include "services/server_recogniser.hpp"
#include "services/recogniser.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/secret_store.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

// Why a dictation or a command cannot start: no server chosen and no model loaded.
inline constexpr std::string_view kNoModelMessage =
    "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.";

inline constexpr std::string_view kServerFallbackNotice =
    "Serveur de reconnaissance injoignable : transcription locale";

// The server of the settings, when it may be reached: strict local mode
// admits this machine only, plain http this machine and private networks.
// The refusal is a transcription error naming its reason ("refused_by_privacy").
Result<std::shared_ptr<const ServerRecogniser>> server_recogniser(const VoiceSettings& settings,
                                                                  platform::SecretStore* secrets);

// None when the local model is chosen and none is loaded. A server that is
// refused gives way to the local model when there is one, else its refusal.
// `local` is the loaded model, if any; `fell_back` is called when a dictation
// went to the local model because the server could not be reached.
Result<std::shared_ptr<const Recogniser>> choose_recogniser(const VoiceSettings& settings,
                                                            std::optional<WhisperEngine> local,
                                                            platform::SecretStore* secrets,
                                                            std::function<void()> fell_back);

}  // namespace ulo::app
