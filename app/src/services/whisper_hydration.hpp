#pragma once
// Start-up: load the installed model into the recogniser slot, and choose the
// first window from the result.

#include <filesystem>
#include <string_view>

#include "services/recogniser_slot.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

// Loads the model of `models_dir` selected for `chosen` (a variant id or
// empty; the full turbo model first, files of 1,000,000 bytes or less
// ignored), else the most accurate one present, starts its warm-up and
// stores it in the slot. No model: nothing happens. A file that fails to load
// is logged and set aside as ".bad", and the next one present is tried; the
// slot stays as it was when none loads. `backend` is where it runs.
void hydrate_recogniser(const std::filesystem::path& models_dir, RecogniserSlot& slot, std::string_view chosen = {},
                        Backend backend = Backend::automatic);

// "settings" when a recogniser is loaded or the settings recognise on a
// server (a thin machine may never install a model), else "onboarding".
std::string_view first_window(const RecogniserSlot& slot, Recognizer recognizer);

}  // namespace ulo::app
