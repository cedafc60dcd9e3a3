#include "ulo/asr/model_catalogue.hpp"

#include <system_error>

namespace ulo::asr {

bool is_model_present(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size > kPresenceThreshold;
}

const ModelVariant& selected_variant(const std::filesystem::path& models_dir) {
  return is_model_present(models_dir / kFullModel.file_name) ? kFullModel : kQuantisedModel;
}

std::optional<std::filesystem::path> installed_model(const std::filesystem::path& models_dir) {
  auto file = models_dir / selected_variant(models_dir).file_name;
  if (!is_model_present(file)) return std::nullopt;
  return file;
}

std::filesystem::path partial_path(const std::filesystem::path& target) {
  auto partial = target;
  partial.replace_extension("partial");
  return partial;
}

}  // namespace ulo::asr
