#include "services/whisper_hydration.hpp"

#include "ulo/asr/model_catalogue.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::startup";

}  // namespace

void hydrate_recogniser(const std::filesystem::path& models_dir, RecogniserSlot& slot) {
  const auto model = asr::installed_model(models_dir);
  if (!model) return;
  auto engine = WhisperEngine::load(*model);
  if (!engine) {
    log::error(target, "failed to hydrate Whisper engine", {{"error", engine.error().message()}});
    return;
  }
  // The warm-up holds its own clone; it never touches the slot.
  engine->warm_up();
  slot.replace(std::move(*engine));
  log::info(target, "Whisper engine hydrated from disk");
}

std::string_view first_window(const RecogniserSlot& slot) {
  return slot.has_engine() ? "settings" : "onboarding";
}

}  // namespace ulo::app
