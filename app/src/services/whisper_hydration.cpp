#include "services/whisper_hydration.hpp"

#include "services/model_files.hpp"
#include "services/model_in_use.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// A choice whose file was deleted must not leave the user without a
// recogniser: another file on disk is loaded (see model_in_use.hpp).
std::optional<std::filesystem::path> model_to_load(const std::filesystem::path& models_dir, std::string_view chosen) {
  const auto* variant = model_in_use({.chosen = chosen, .present = present_variants(models_dir)}).to_load;
  if (variant == nullptr) return std::nullopt;
  return models_dir / variant->file_name;
}

}  // namespace

void hydrate_recogniser(const std::filesystem::path& models_dir, RecogniserSlot& slot, std::string_view chosen,
                        Backend backend) {
  Result<WhisperEngine> engine = fail(ErrorKind::internal, "no model");
  // A file at fault is set aside, so the next one on disk gets its turn; any
  // other failure (no CPU kernels, no GPU) would fail every file alike.
  for (auto model = model_to_load(models_dir, chosen); model; model = model_to_load(models_dir, chosen)) {
    engine = WhisperEngine::load(*model, backend);
    if (engine) break;
    log::error(log_targets::startup, "failed to hydrate Whisper engine", {{"error", engine.error().message()}});
    set_aside_unloadable(*model, engine.error());
    if (asr::is_model_present(*model)) return;  // left in place, or could not be moved: do not try it forever
  }
  if (!engine) return;
  // The warm-up holds its own clone; it never touches the slot.
  engine->warm_up();
  slot.replace(std::move(*engine));
  log::info(log_targets::startup, "Whisper engine hydrated from disk");
}

std::string_view first_window(const RecogniserSlot& slot, Recognizer recognizer) {
  return slot.has_engine() || recognizer == Recognizer::server ? "settings" : "onboarding";
}

}  // namespace ulo::app
