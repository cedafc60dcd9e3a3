// Recognising the kept audio of a failed dictation again (the server back, or
// a model installed meanwhile).

#include "events/event_bus.hpp"
#include "services/text_pipeline.hpp"
#include "sessions/dictation_controller.hpp"
#include "sessions/segmenter.hpp"
#include "sessions/text_insertion.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "sessions/recogniser_choice.hpp"

namespace ulo::app {
namespace {

// The retry shows no intermediate text, so whatever the pipeline reports on the way is discarded.
void ignore_progress(const std::string&) {}

// Tells two failures apart: an error from the source is passed on as it is, while a null
// recogniser becomes the no-model refusal.
Result<std::string> recognised(const DictationPorts& ports, const VoiceSettings& settings,
                               std::vector<std::int16_t> samples) {
  auto recogniser = ports.recogniser();
  if (!recogniser) return std::unexpected(recogniser.error());
  if (!*recogniser) return fail(Refusal::model_not_loaded, std::string(kNoModelMessage));
  const TranscribeRequest request{std::move(samples), settings.custom_vocabulary, settings.language,
                                  settings.auto_punctuation};
  auto transcript = recognise(**recogniser, request);
  if (!transcript) return std::unexpected(transcript.error());
  return std::string(llm::trim(transcript->text));
}

}  // namespace

Result<DictationResult> DictationController::retry_kept() {
  if (is_recording()) return fail(ErrorKind::transcription, "a recording session is already in progress");
  auto samples = ports_.kept_audio.read();
  if (!samples) return fail(Refusal::nothing_to_retry, "Aucune dictée à réessayer");
  const auto settings = ports_.settings();
  // Taken before the samples are moved away on the next line. Sixteen samples make a millisecond
  // at 16 kHz, so 48,000 samples give 3,000 ms.
  const auto duration_ms = static_cast<std::int64_t>(samples->size() / 16);
  auto text = recognised(ports_, settings, std::move(*samples));
  // Leaving here keeps the audio on hand for another attempt; only the path that gets past
  // recognition reaches the forget below.
  if (!text) return std::unexpected(text.error());

  // The application in front at the retry, not the one of the failed dictation, goes into the text
  // steps and the history entry.
  const auto focused = ports_.desktop.input().frontmost_application();
  const auto bundle_id = focused ? std::optional<std::string>(focused->bundle_id) : std::nullopt;
  auto& secrets = ports_.secrets;
  // This text, made with the flag off, becomes raw_text; it is also the final text when cleanup is
  // off or the settings are local only.
  const auto processed = run_text_pipeline({*text, bundle_id, false}, settings, secrets, ignore_progress).text;
  const bool cleanup_on = settings.cleanup_enabled && !settings.local_only;
  const auto final_text =
      cleanup_on ? run_text_pipeline({*text, bundle_id, true}, settings, secrets, ignore_progress).text : processed;

  if (!final_text.empty()) paste_dictated(ports_.desktop, ports_.events, final_text, settings.typing_delay_ms);
  const DictationResult result{final_text, duration_ms, settings.language, bundle_id, processed};
  // An empty text is stored and its audio forgotten as well; only the paste and the event are
  // skipped.
  ports_.history.store(result);
  ports_.kept_audio.forget();
  if (!final_text.empty()) {
    ports_.events.emit("transcription:final",
                       {{"text", final_text}, {"isFinal", true}, {"confidence", 1.0}, {"durationMs", duration_ms}});
  }
  return result;
}

}  // namespace ulo::app
