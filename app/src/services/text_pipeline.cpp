/*
 * Passes the recognised text through fixed steps, each working on the previous one's result, and
 * ends on every path with for_pasting. Whether the model correction will run is settled before the
 * French plan is made, because the plan depends on it.
 */
#include "services/text_pipeline.hpp"

#include "ulo/itn.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/snippets.hpp"
#include "ulo/text/french_text_plan.hpp"
#include "ulo/vocab_correct.hpp"

namespace ulo::app {

PipelineResult run_text_pipeline(const PipelineRequest& request, const VoiceSettings& settings,
                                 platform::SecretStore& secrets, const cleanup::ProgressSink& progress,
                                 const cleanup::Connection& connection) {
  const auto bundle_id = request.bundle_id ? std::optional<std::string_view>(*request.bundle_id) : std::nullopt;
  const auto* profile = cleanup::matching_profile(settings.app_profiles, bundle_id);
  // Stays empty when no profile matches the focused application.
  const auto focused_app = profile ? std::optional<std::string_view>(profile->label) : std::nullopt;

  auto processed = vocab_correct::correct(request.text, settings.custom_vocabulary);
  processed = itn::normalize(processed);
  processed = snippets::expand(processed, settings.snippets, focused_app);
  const auto service = llm::ModelChoice::of(settings);
  // The service and its secrets are looked up only when cleanup was requested.
  const bool correction_runs =
      request.cleanup && llm::find_model_service(service, secrets, connection.endpoints).has_value();
  const auto french = french_text::plan_for(settings, correction_runs, bundle_id);
  processed = french_text::before_correction(french, std::move(processed));
  // Not a failure: cleanup_failure stays empty even when cleanup was requested but no service was
  // found.
  if (!correction_runs) return {french_text::for_pasting(french, std::move(processed)), std::nullopt};

  const cleanup::Piece piece{processed, "", cleanup::select_profile(settings.app_profiles, bundle_id),
                             settings.custom_vocabulary, settings.cleanup_model, service};
  auto cleaned = cleanup::clean(piece, secrets, progress, connection);
  // The processed text was not moved into the piece, so it is still there to fall back on.
  if (!cleaned) return {french_text::for_pasting(french, french_text::uncorrected(french, processed)), cleaned.error()};
  return {french_text::for_pasting(french, std::move(*cleaned)), std::nullopt};
}

}  // namespace ulo::app
