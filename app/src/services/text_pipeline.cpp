#include "services/text_pipeline.hpp"

#include "ulo/itn.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/snippets.hpp"
#include "ulo/vocab_correct.hpp"

namespace ulo::app {

PipelineResult run_text_pipeline(const PipelineRequest& request, const VoiceSettings& settings,
                                 platform::SecretStore& secrets, const cleanup::ProgressSink& progress,
                                 const cleanup::Connection& connection) {
  const auto bundle_id = request.bundle_id ? std::optional<std::string_view>(*request.bundle_id) : std::nullopt;
  const auto* profile = cleanup::matching_profile(settings.app_profiles, bundle_id);
  const auto focused_app = profile ? std::optional<std::string_view>(profile->label) : std::nullopt;

  auto processed = vocab_correct::correct(request.text, settings.custom_vocabulary);
  processed = itn::normalize(processed);
  processed = snippets::expand(processed, settings.snippets, focused_app);
  const auto service = llm::ModelChoice::of(settings);
  if (!request.cleanup || !llm::find_model_service(service, secrets, connection.endpoints)) {
    return {processed, std::nullopt};
  }

  const cleanup::Piece piece{processed, "", cleanup::select_profile(settings.app_profiles, bundle_id),
                             settings.custom_vocabulary, settings.cleanup_model, service};
  auto cleaned = cleanup::clean(piece, secrets, progress, connection);
  if (!cleaned) return {processed, cleaned.error()};
  return {std::move(*cleaned), std::nullopt};
}

}  // namespace ulo::app
