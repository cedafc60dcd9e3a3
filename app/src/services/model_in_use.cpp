#include "services/model_in_use.hpp"

#include <algorithm>

#include "services/model_speed.hpp"
#include "services/recogniser_slot.hpp"

namespace ulo::app {
namespace {

bool is_present(const ModelFacts& facts, const asr::ModelVariant* variant) {
  return std::ranges::find(facts.present, variant) != facts.present.end();
}

// A turbo variant, or none, stands for the full model when its file is there
// and for the quantised one otherwise.
const asr::ModelVariant* turbo_rule(const ModelFacts& facts, const asr::ModelVariant* variant) {
  return &asr::resolve_choice(variant != nullptr ? variant->id : "", is_present(facts, &asr::kFullModel));
}

const asr::ModelVariant* selected(const ModelFacts& facts) {
  if (const auto* chosen = asr::find_variant(facts.chosen)) return turbo_rule(facts, chosen);
  // A recommendation measured on a busy machine may pick the first download,
  // never move the user off a model already on disk.
  const bool recommendation_counts = facts.recommendation_kept || facts.present.empty();
  return turbo_rule(facts, recommendation_counts ? facts.recommended : nullptr);
}

const asr::ModelVariant* most_accurate_present(const ModelFacts& facts) {
  for (auto variant = asr::kCatalogue.rbegin(); variant != asr::kCatalogue.rend(); ++variant) {
    if (is_present(facts, *variant)) return *variant;
  }
  return nullptr;
}

}  // namespace

ModelInUse model_in_use(const ModelFacts& facts) {
  ModelInUse decided;
  decided.selected = selected(facts);
  decided.to_load = is_present(facts, decided.selected) ? decided.selected : most_accurate_present(facts);
  decided.shown = facts.loaded != nullptr ? facts.loaded : decided.to_load != nullptr ? decided.to_load : decided.selected;
  return decided;
}

std::vector<const asr::ModelVariant*> present_variants(const std::filesystem::path& models_dir) {
  std::vector<const asr::ModelVariant*> present;
  for (const auto* variant : asr::kCatalogue) {
    if (asr::is_model_present(models_dir / variant->file_name)) present.push_back(variant);
  }
  return present;
}

const asr::ModelVariant* loaded_variant(const RecogniserSlot& slot) {
  const auto engine = slot.get();
  return engine ? asr::find_variant_by_file(engine->model_path().filename().string()) : nullptr;
}

ModelFacts model_facts(const std::filesystem::path& models_dir, std::string_view chosen, const ModelSpeed& speed,
                       const RecogniserSlot& slot) {
  return {chosen, present_variants(models_dir), speed.recommended(), speed.recommendation_kept(), loaded_variant(slot)};
}

}  // namespace ulo::app
