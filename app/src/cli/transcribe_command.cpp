/*
 * Turns a WAV file into text along one of two routes: a recognition server when one is given, else
 * a Whisper model loaded in this process. Both start from the same recording and fill a trace
 * while they work, which --explain prints as a JSON record. Failures before recognition starts,
 * such as a bad file, a refused server or a model that does not load, give the bad-input exit
 * code, while a failed recognition gives 1. The text alone goes to `out`, so it can be piped even
 * with --explain.
 */
#include "cli/transcribe_command.hpp"

#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/standard_input.hpp"
#include "cli/stored_settings.hpp"
#include "cli/wav_input.hpp"
#include "services/model_in_use.hpp"
#include "services/recognizer_key.hpp"
#include "services/server_recogniser.hpp"
#include "ulo/asr/prompt.hpp"
#include "ulo/net/endpoint.hpp"
#include "config/paths.hpp"
#include "services/whisper_local.hpp"
#include "services/whisper_kernels.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {
namespace {

constexpr int exit_failed = 1;

std::expected<std::filesystem::path, std::string> model_to_use(const TranscribeOptions& options) {
  // An explicit path is used as given, without looking at the settings or the models directory.
  if (options.model) return *options.model;
  const auto paths = resolve_app_paths();
  if (!paths) return std::unexpected(paths.error());
  // The model the application would load: the settings' choice when its file
  // is here, else the most accurate one on disk.
  const auto settings = stored_settings();
  // Unreadable settings do not stop the command: they count as an empty choice, which leaves the
  // decision to the models on disk.
  const std::string chosen = settings ? settings->selected_model : std::string();
  const auto in_use = model_in_use({chosen, present_variants(paths->models_dir())});
  if (in_use.to_load != nullptr) return paths->models_dir() / in_use.to_load->file_name;
  return std::unexpected("no model installed in " + paths->models_dir().string() +
                         " (download it from the settings, or pass --model)");
}

// The ordered JSON type keeps the keys in the order written here, so records of different runs can
// be compared line by line.
nlohmann::ordered_json explanation(const TranscribeTrace& trace, const WhisperEngine& engine) {
  return {{"model", engine.model_path().string()},
          {"keptSamples", {{"start", trace.kept_start}, {"end", trace.kept_end}}},
          {"audioCtx", trace.audio_ctx},
          {"language", trace.language ? nlohmann::ordered_json(*trace.language) : nullptr},
          {"prompt", trace.prompt},
          {"threads", trace.threads},
          {"decoded", trace.decoded},
          {"elapsedMs", trace.elapsed.count()},
          {"backend", engine.backend_name()},
          {"device", engine.device()},
          {"cpuKernels", whisper_cpu_kernel_features()}};
}

nlohmann::ordered_json server_explanation(const TranscribeOptions& options, const ServerTrace& trace,
                                          const Result<Transcript>& transcript) {
  // The language is null both when the recognition failed and when the transcript names none.
  const auto language = transcript ? transcript->language : std::nullopt;
  return {{"server", trace.url},
          {"kind", options.server_kind == RecognizerKind::openai ? "openai" : "whispercpp"},
          {"language", language ? nlohmann::ordered_json(*language) : nullptr},
          {"prompt", asr::initial_prompt(options.terms, options.punctuate)},
          {"sent", trace.sent},
          {"audioBytes", trace.audio_bytes},
          {"roundTripMs", trace.round_trip.count()}};
}

// The server's recognition, exactly as a dictation's: the same request, the
// same rules before anything is sent. The key comes from the environment.
int transcribe_on_server(const TranscribeOptions& options, std::vector<std::int16_t> samples, std::ostream& out,
                         std::ostream& err) {
  // Checked before the key is read and before any audio is sent, so a refused address receives
  // neither.
  if (const auto admitted = net::admit_endpoint(*options.server, false); !admitted) {
    err << "ulo-voice transcribe: server refused: " << net::refusal_code(admitted.error()) << '\n';
    return exit_bad_input;
  }
  const ServerRecogniser recogniser(
      {*options.server, options.server_kind, options.server_model, read_recognizer_key(nullptr)});
  ServerTrace trace;
  const auto transcript =
      recogniser.transcribe({std::move(samples), options.terms, options.language, options.punctuate}, &trace);
  // Printed before the result is checked, so a failed request still shows what its trace recorded.
  if (options.explain) {
    // An indent of -1 puts the record on one line, and non-ASCII text is not escaped. Without the
    // replace handler, a byte that is not UTF-8 would make dump throw; with it, the byte becomes
    // the replacement character.
    err << server_explanation(options, trace, transcript).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
  }
  if (!transcript) {
    err << "ulo-voice transcribe: " << transcript.error().message() << '\n';
    return exit_failed;
  }
  out << transcript->text << '\n';
  return EXIT_SUCCESS;
}

}  // namespace

int run_transcribe(const TranscribeOptions& options, std::ostream& out, std::ostream& err) {
  // Read before the route is chosen, since both need the samples. A bad file is thus reported
  // before a model is loaded or a server contacted, and the samples are then moved, not copied,
  // into the route taken.
  auto recording = read_wav_recording(options.wav);
  if (!recording) {
    err << "ulo-voice transcribe: " << recording.error() << '\n';
    return exit_bad_input;
  }
  if (options.server) return transcribe_on_server(options, std::move(*recording), out, err);
  const auto model = model_to_use(options);
  if (!model) {
    err << "ulo-voice transcribe: " << model.error() << '\n';
    return exit_bad_input;
  }
  const auto engine = WhisperEngine::load(*model, options.backend);
  if (!engine) {
    err << "ulo-voice transcribe: " << engine.error().message() << '\n';
    return exit_bad_input;
  }
  // The engine fills this through the pointer, apart from the transcript, so there is a record to
  // print even when the recognition returns an error.
  TranscribeTrace trace;
  const auto transcript =
      engine->transcribe({std::move(*recording), options.terms, options.language, options.punctuate}, &trace);
  if (options.explain) {
    // Paths and terms come from the command line in any byte encoding.
    err << explanation(trace, *engine).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  if (!transcript) {
    err << "ulo-voice transcribe: " << transcript.error().message() << '\n';
    return exit_failed;
  }
  out << transcript->text << '\n';
  return EXIT_SUCCESS;
}

}  // namespace ulo::app
