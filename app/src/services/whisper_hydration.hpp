#pragma once
// Start-up: load the installed model into the recogniser slot, and choose the
// first window from the result.

#include <filesystem>
#include <string_view>

#include "state/recogniser_slot.hpp"

namespace ulo::app {

// Loads the installed model of `models_dir` (full model first, files of
// 1,000,000 bytes or less ignored), starts its warm-up and stores it in the
// slot. No model: nothing happens. A load failure is logged; the slot stays
// as it was.
void hydrate_recogniser(const std::filesystem::path& models_dir, RecogniserSlot& slot);

// "settings" when a recogniser is loaded, else "onboarding".
std::string_view first_window(const RecogniserSlot& slot);

}  // namespace ulo::app
