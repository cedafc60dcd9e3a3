/*
 * Finds speech models by id or file name, settles which one to use, and derives the paths kept
 * beside a model file.
 */
#include "ulo/asr/model_catalogue.hpp"

#include <system_error>

namespace ulo::asr {

const ModelVariant* find_variant(std::string_view id) {
  for (const auto* variant : kCatalogue) {
    if (variant->id == id) return variant;
  }
  return nullptr;
}

const ModelVariant* find_variant_by_file(std::string_view file_name) {
  for (const auto* variant : kCatalogue) {
    if (variant->file_name == file_name) return variant;
  }
  return nullptr;
}

// Compares addresses, not ids, so a copy of a ModelVariant is not recognised as turbo.
bool is_turbo(const ModelVariant& variant) { return &variant == &kFullModel || &variant == &kQuantisedModel; }

std::string_view accuracy_name(FrenchAccuracy accuracy) {
  switch (accuracy) {
    case FrenchAccuracy::fair: return "fair";
    case FrenchAccuracy::good: return "good";
    case FrenchAccuracy::very_good: return "very-good";
    case FrenchAccuracy::excellent: return "excellent";
  }
  return "fair";
}

bool is_model_present(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // A missing file sets `error`, and a size exactly at the threshold still counts as absent.
  return !error && size > kPresenceThreshold;
}

const ModelVariant& resolve_choice(std::string_view chosen, bool full_model_present) {
  const auto* variant = find_variant(chosen);
  // Unknown ids and both turbo ids fall through, so the full model's presence picks between the
  // two turbo files.
  if (variant != nullptr && !is_turbo(*variant)) return *variant;
  return full_model_present ? kFullModel : kQuantisedModel;
}

std::filesystem::path partial_path(const std::filesystem::path& target) {
  auto partial = target;
  // Only the last extension changes: "model.bin" becomes "model.partial".
  partial.replace_extension("partial");
  return partial;
}

std::filesystem::path bad_path(const std::filesystem::path& target) {
  auto bad = target;
  bad.replace_extension("bad");
  return bad;
}

}  // namespace ulo::asr
