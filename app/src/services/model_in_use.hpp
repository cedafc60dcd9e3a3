#pragma once
// Which recogniser model is in use: the variant the user's choice names, the
// file to load, and the one the pages show, decided in one place so that the
// page never marks a model other than the one recognising.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ulo/asr/model_catalogue.hpp"

namespace ulo::app {

class ModelSpeed;
class RecogniserSlot;

struct ModelFacts {
  std::string_view chosen = {};                   // the settings' variant id; empty when none was chosen
  std::vector<const asr::ModelVariant*> present = {};  // the variants whose file is on disk
  const asr::ModelVariant* recommended = nullptr;  // none until the speed is measured
  // False when the estimates were measured while other programs kept the
  // processors busy: they stand for this run only and the next start may
  // recommend another variant.
  bool recommendation_kept = true;
  const asr::ModelVariant* loaded = nullptr;  // the engine's variant, or none
};

struct ModelInUse {
  // What the choice names (without one, a kept recommendation, or any
  // recommendation while nothing is on disk): what a download fetches.
  const asr::ModelVariant* selected = nullptr;
  // The selected variant when its file is present, else the most accurate
  // one on disk; none without any file.
  const asr::ModelVariant* to_load = nullptr;
  // The loaded engine's variant, else the one to load, else the selected one.
  const asr::ModelVariant* shown = nullptr;
};

ModelInUse model_in_use(const ModelFacts& facts);

// The catalogue variants whose file is in `models_dir`.
std::vector<const asr::ModelVariant*> present_variants(const std::filesystem::path& models_dir);

// The catalogue entry of the slot's engine, when it is one.
const asr::ModelVariant* loaded_variant(const RecogniserSlot& slot);

// The facts as the application holds them now.
ModelFacts model_facts(const std::filesystem::path& models_dir, std::string_view chosen, const ModelSpeed& speed,
                       const RecogniserSlot& slot);

}  // namespace ulo::app
