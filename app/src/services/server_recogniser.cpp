/*
 * Trims a recording to its speech, posts it as a WAV form to the recognition server and turns the
 * reply into a transcript. The checks that need no network come first, so an empty or near-silent
 * recording returns an empty transcript before a form is built. A failed post and an unusable
 * reply both come back through unreachable, while a form that cannot be built is an internal
 * error.
 */
#include "services/server_recogniser.hpp"

#include <fmt/format.h>

#include <span>

#include "services/form_post.hpp"
#include "ulo/asr/decoding.hpp"
#include "ulo/asr/prompt.hpp"
#include "ulo/asr/server_answer.hpp"
#include "ulo/asr/server_request.hpp"
#include "ulo/asr/transcript_text.hpp"
#include "ulo/asr/wav.hpp"
#include "ulo/audio/vad.hpp"
#include "ulo/log.hpp"
#include "ulo/privacy/audio_bytes.hpp"
#include "ulo/random.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

using Clock = std::chrono::steady_clock;

AppError unreachable(std::string_view why) {
  return AppError(Refusal::recognition_server_unreachable,
                  fmt::format("Serveur de reconnaissance injoignable : {}", why));
}

std::expected<asr::MultipartBody, std::string> request_body(const RecognitionServer& server,
                                                            const TranscribeRequest& request,
                                                            std::span<const std::int16_t> kept) {
  // Drawn afresh for each request: the boundary marks where the parts of the form end, so it must
  // not occur inside the audio bytes.
  const auto boundary = random_hex(16);
  if (!boundary) return std::unexpected(boundary.error());
  const asr::RecognitionForm form{server.kind, server.model, request.language,
                                  asr::initial_prompt(request.terms, request.punctuate), asr::audio_ctx(kept.size())};
  const auto fields = asr::recognition_fields(form, asr::wav_file(kept));
  return asr::multipart_body(fields, "ulo-voice-" + *boundary);
}

}  // namespace

std::chrono::milliseconds ServerTimeouts::answer(std::size_t samples) const {
  // Rounds up to whole seconds. With the default time-outs, 2.5 seconds of audio count as 3, so
  // the limit is 10 000 + 3 × 1000 = 13 000 ms.
  const auto audio_seconds = (samples + asr::kSampleRate - 1) / asr::kSampleRate;
  return answer_base + per_audio_second * static_cast<long>(audio_seconds);
}

Result<Transcript> ServerRecogniser::transcribe(const TranscribeRequest& request, ServerTrace* trace) const {
  const auto url = asr::recognition_url(server_.url, server_.kind);
  if (trace) trace->url = url;
  // The trace already names the URL here, but its sent flag stays false.
  if (request.samples.empty()) return Transcript{};
  std::optional<std::string> language;
  if (request.language) language = asr::normalise_language(*request.language);
  // Near-silence never leaves the machine: the model would only invent text.
  if (audio::vad::voiced_stretches(request.samples) * audio::vad::kVoicedStretchMs < audio::vad::kMinVoicedMs) {
    log::info(log_targets::recognition_server, "audio quasi muet — transcription sautée (anti-hallucination)");
    return Transcript{"", language};
  }
  const auto bounds = audio::vad::speech_bounds(request.samples);
  // A view into the request's samples, not a copy; the WAV, the byte count and the time-out are
  // all based on this trimmed part.
  const std::span kept(request.samples.data() + bounds.start, bounds.end - bounds.start);
  auto body = request_body(server_, request, kept);
  if (!body) return fail(ErrorKind::internal, "recognition request: " + body.error());

  const auto audio_bytes = kept.size_bytes();
  privacy::add_audio_bytes(audio_bytes);
  const auto started = Clock::now();
  auto reply = post_form({url, body->content_type, std::move(body->body), server_.key, server_.timeouts.connect,
                          server_.timeouts.answer(kept.size())});
  const auto round_trip = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  // Filled in before the reply is checked, so a failed exchange is traced too.
  if (trace) *trace = {url, true, round_trip, audio_bytes};
  if (!reply) return std::unexpected(unreachable(reply.error()));
  auto text = asr::recognised_text({reply->status, reply->body});
  if (!text) return std::unexpected(unreachable(text.error()));
  if (asr::is_known_hallucination(*text)) {
    log::info(log_targets::recognition_server, "hallucination Whisper connue — sortie vidée", {{"text", *text}});
    text->clear();
  }
  log::debug(log_targets::recognition_server, "segment reconnu par le serveur",
             {{"seconds", kept.size() / asr::kSampleRate}, {"round_trip_ms", round_trip.count()}});
  // The language is the normalised one from the request, not one read from the reply.
  return Transcript{std::move(*text), language};
}

}  // namespace ulo::app
