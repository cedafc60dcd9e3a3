#include "sessions/dictation_retry.hpp"

#include "services/focused_app.hpp"
#include "services/text_pipeline.hpp"
#include "sessions/kept_dictation.hpp"
#include "sessions/recogniser_choice.hpp"
#include "sessions/segmenter.hpp"
#include "state/app_state.hpp"
#include "ulo/db/history.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::dictation";

void ignore_progress(const std::string&) {}

Result<std::string> recognised(AppState& state, const VoiceSettings& settings, std::vector<std::int16_t> samples) {
  auto recogniser = choose_recogniser(state);
  if (!recogniser) return std::unexpected(recogniser.error());
  if (!*recogniser) {
    return fail(Refusal::model_not_loaded,
                "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.");
  }
  const TranscribeRequest request{std::move(samples), settings.custom_vocabulary, settings.language,
                                  settings.auto_punctuation};
  auto transcript = recognise(**recogniser, request);
  if (!transcript) return std::unexpected(transcript.error());
  return std::string(llm::trim(transcript->text));
}

void paste(AppState& state, const std::string& text, std::uint32_t typing_delay_ms) {
  if (text.empty()) return;
  if (own_application_focused(state.platform)) {
    log::warn(target, "insertion skipped: Ulo Voice has focus");
    state.events.emit("app:error", {{"code", "keyboard"},
                                    {"message", "Aurelo a le focus, insertion ignorée."},
                                    {"reason", std::string(refusal_info(Refusal::own_focus_insert_skipped).code)}});
    return;
  }
  if (auto inserted = insert_text(*state.platform.input, text, typing_delay_ms); !inserted) {
    log::error(target, "insertion du texte échouée", {{"error", inserted.error().message()}});
    state.events.emit("app:error", inserted.error().to_json());
  }
}

void store(AppState& state, const DictationResult& result) {
  if (result.text.empty() && result.raw_text.empty()) return;
  std::lock_guard lock(state.history.mutex);
  if (auto stored = db::history::insert(state.history.connection, {result.text, result.raw_text, result.duration_ms,
                                                                   result.language, result.app_context});
      !stored) {
    log::error(target, "échec d'insertion dans l'historique", {{"error", stored.error()}});
  }
}

}  // namespace

Result<DictationResult> retry_kept_dictation(AppState& state) {
  if (state.dictation.is_recording()) {
    return fail(ErrorKind::transcription, "a recording session is already in progress");
  }
  auto samples = kept_dictation(state.paths);
  if (!samples) return fail(Refusal::nothing_to_retry, "Aucune dictée à réessayer");
  const auto settings = state.settings.get();
  const auto duration_ms = static_cast<std::int64_t>(samples->size() / 16);
  auto text = recognised(state, settings, std::move(*samples));
  if (!text) return std::unexpected(text.error());

  const auto focused = state.platform.input->frontmost_application();
  const auto bundle_id = focused ? std::optional<std::string>(focused->bundle_id) : std::nullopt;
  auto& secrets = *state.platform.secrets;
  const auto processed = run_text_pipeline({*text, bundle_id, false}, settings, secrets, ignore_progress).text;
  const bool cleanup_on = settings.cleanup_enabled && !settings.local_only;
  const auto final_text = cleanup_on ? run_text_pipeline({*text, bundle_id, true}, settings, secrets, ignore_progress).text : processed;

  paste(state, final_text, settings.typing_delay_ms);
  const DictationResult result{final_text, duration_ms, settings.language, bundle_id, processed};
  store(state, result);
  forget_kept_dictation(state.paths);
  if (!final_text.empty()) {
    state.events.emit("transcription:final",
                      {{"text", final_text}, {"isFinal", true}, {"confidence", 1.0}, {"durationMs", duration_ms}});
  }
  return result;
}

}  // namespace ulo::app
