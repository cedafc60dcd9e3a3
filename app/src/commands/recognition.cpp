/*
 * Manages the recognition server's key, tries the server with a made-up recording, and reports or
 * retries a failed dictation. The key lives under one fixed service and account, so there is a
 * single stored key whatever the server's address. The server test works on its own copy of the
 * settings, overlaid with the page's fields, and saves nothing. The retry itself is done by the
 * function supplied in the context.
 */
#include "commands/recognition.hpp"

#include <cmath>

#include "services/recognizer_key.hpp"
#include "services/server_recogniser.hpp"
#include "sessions/kept_dictation.hpp"
#include "sessions/recogniser_choice.hpp"
#include "state/settings_slot.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/net/endpoint.hpp"

namespace ulo::app {
namespace {

Result<Json> set_recognizer_key(const Args& args, const RecognitionContext& context) {
  const auto key = llm::trim(args.get<std::string>("key"));
  // Checked after trimming, so a key of blanks is refused before it can replace the stored one.
  if (key.empty()) return fail(Refusal::recognition_key_empty, "Clé du serveur de reconnaissance vide");
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto stored = (*secrets)->store(kRecognizerKeyService, kRecognizerKeyAccount, key); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

// Removes the stored key only; one found outside the secret store still counts in
// `recognizer_key_status`.
Result<Json> clear_recognizer_key(const Args&, const RecognitionContext& context) {
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto removed = (*secrets)->remove(kRecognizerKeyService, kRecognizerKeyAccount); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

Result<Json> recognizer_key_status(const Args&, const RecognitionContext& context) {
  const bool from_store = recognizer_key_stored(context.secrets.get());
  // Passing null leaves the secret store out, so this finds a key from elsewhere, and it is tried
  // only when the store has none. `configured` true with `fromKeychain` false is therefore a
  // normal answer.
  const bool configured = from_store || read_recognizer_key(nullptr).has_value();
  return Json{{"configured", configured}, {"fromKeychain", from_store}};
}

// One second of silence, then a voiced half second (a 180 Hz tone with its
// harmonics) the server must recognise as something.
std::vector<std::int16_t> test_recording() {
  std::vector<std::int16_t> samples(16'000, 0);
  for (int i = 0; i < 8'000; ++i) {
    const double t = i / 16'000.0;
    double value = 0;
    // Harmonics weigh 1, 1/2, 1/3 and 1/4, at most 25/12 together. Times 6,000 that is 12,500 at
    // the peak, well inside the 16-bit range, so the cast below cannot overflow.
    for (int harmonic = 1; harmonic <= 4; ++harmonic) value += std::sin(2 * M_PI * 180 * harmonic * t) / harmonic;
    samples.push_back(static_cast<std::int16_t>(value * 6'000));
  }
  // A quarter second of silence closes the recording: 16,000 + 8,000 + 4,000 = 28,000 samples, or
  // 1.75 s at 16 kHz.
  samples.resize(samples.size() + 4'000, 0);
  return samples;
}

// The server of the settings, or of the page's unsaved fields.
Result<Json> test_server(const Args& args, const RecognitionContext& context) {
  // A copy, so the fields overlaid below affect this test alone. A field the page leaves out keeps
  // its saved value.
  auto settings = context.settings.get();
  if (auto url = args.optional<std::string>("url")) settings.recognizer_url = *url;
  if (auto model = args.optional<std::string>("model")) settings.recognizer_model = *model;
  if (auto kind = args.optional<std::string>("kind")) {
    if (*kind != "openai" && *kind != "whispercpp") return fail(ErrorKind::invalid_input, "unknown kind " + *kind);
    settings.recognizer_kind = *kind == "openai" ? RecognizerKind::openai : RecognizerKind::whispercpp;
  }
  // Besides checking the address against `local_only`, this supplies the `reach` and `cleartext`
  // of the reply.
  const auto admitted = net::admit_endpoint(settings.recognizer_url, settings.local_only);
  auto server = server_recogniser(settings, context.secrets.get());
  if (!admitted || !server) return std::unexpected(server.error());
  ServerTrace trace;
  // `trace` is filled during the call and gives the round-trip time reported below.
  auto transcript = (*server)->transcribe({test_recording(), {}, settings.language, true}, &trace);
  if (!transcript) return std::unexpected(transcript.error());
  return Json{{"roundTripMs", trace.round_trip.count()},
              {"text", transcript->text},
              {"reach", net::reach_name(admitted->reach)},
              {"cleartext", admitted->cleartext}};
}

Result<Json> retry_dictation(const Args&, const RecognitionContext& context) {
  auto result = context.retry_dictation();
  if (!result) return std::unexpected(result.error());
  return to_json(*result);
}

// Whether a failed dictation waits for a retry, so the pages offer one.
Result<Json> kept_status(const Args&, const RecognitionContext& context) {
  const auto samples = kept_dictation(context.paths);
  // Nothing kept is an ordinary answer, not an error, and it has the same two fields.
  if (!samples) return Json{{"kept", false}, {"durationMs", 0}};
  // At 16 kHz a millisecond is 16 samples: 28,000 samples give 1,750 ms. The division drops a last
  // partial millisecond.
  return Json{{"kept", true}, {"durationMs", static_cast<std::int64_t>(samples->size() / 16)}};
}

}  // namespace

void register_recognition_commands(CommandRouter& router, RecognitionContext context) {
  router.add("recognizer_set_key", {arg::text("key")}, with(context, set_recognizer_key));
  router.add("recognizer_clear_key", {}, with(context, clear_recognizer_key));
  router.add("recognizer_key_status", {}, with(context, recognizer_key_status));
  router.add("recognizer_test", {arg::optional_text("url"), arg::optional_text("kind"), arg::optional_text("model")},
             with(context, test_server));
  router.add("retry_dictation", {}, with(context, retry_dictation));
  router.add("kept_dictation_status", {}, with(context, kept_status));
}

}  // namespace ulo::app
