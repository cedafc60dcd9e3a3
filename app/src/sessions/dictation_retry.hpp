#pragma once
// Recognising the kept audio of a failed dictation again, with the recogniser
// the settings choose now (the server back, or a model installed meanwhile),
// then the same text path, paste and history entry as a dictation.

#include "sessions/dictation_types.hpp"

namespace ulo::app {

struct AppState;

// Errors: not-found kind "Aucune dictée à réessayer"; transcription kind "a
// recording session is already in progress", the no-model message, or the
// recogniser's error (the audio stays kept).
Result<DictationResult> retry_kept_dictation(AppState& state);

}  // namespace ulo::app
