// Stop → text of live dictations recognised here and by whisper.cpp's own
// server on loopback, with the same generated model of base's dimensions (it
// says one fixed phrase, so the decoder runs as long as on real speech):
// French speech with pauses played in real time, 10 s and 30 s, live
// transcription on. The server runs with the local engine's thread count and
// without flash attention, as the local engine decodes, so the difference is
// the server path itself (WAV and form, HTTP on loopback, the server's own
// reading of the WAV).
//
// Slow (the audio plays in real time): run alone,
//   build/bench/ulo_bench --benchmark_filter=RecognitionServer

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "elapsed_ms.hpp"
#include "fake_desktop_input.hpp"
#include "file_audio_host.hpp"
#include "run_program.hpp"
#include "runtime/available_cpus.hpp"
#include "services/server_recogniser.hpp"
#include "spoken_dictation.hpp"
#include "temp_dir.hpp"
#include "test_model/whisper_test_model.hpp"
#include "ulo/asr/decoding.hpp"
#include "whisper_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ulo;

using bench::ms_since;

const testing_support::TempDir& server_scratch() {
  static testing_support::TempDir dir("server-stop-to-text");
  return dir;
}

const std::filesystem::path& base_model() {
  static const auto path = [] {
    auto file = server_scratch() / "base.bin";
    test_model::Options options;
    options.shape = test_model::Shape::base();
    options.phrase = "Bonjour, voici le texte dicté.";
    if (auto written = test_model::write_model(file, options); !written) throw std::runtime_error(written.error());
    return file;
  }();
  return path;
}



// The server's first decode, as the local engine's warm-up is its own.
bool warm_up(const std::string& url) {
  std::vector<std::int16_t> tone(16'000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(8'000 * std::sin(i * 0.0589));
  const app::ServerRecogniser recogniser({url, RecognizerKind::whispercpp, "", std::nullopt});
  return recogniser.transcribe({std::move(tone), {}, "fr", true}).has_value();
}

void BM_RecognitionServer(benchmark::State& state, bool on_server, int seconds) {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const auto threads = std::to_string(asr::decoding_threads(static_cast<unsigned>(app::available_cpus())));
  std::unique_ptr<testing_support::WhisperServer> server;
  if (on_server) {
    server = std::make_unique<testing_support::WhisperServer>(testing_support::whisper_server_program, base_model(),
                                                              "/inference",
                                                              std::vector<std::string>{"--threads", threads, "-nfa"});
  }
  if (server && !warm_up(server->url())) {
    state.SkipWithError("the server's warm-up recognition failed");
    return;
  }
  testing_support::AppFixture fixture;
  auto& app = fixture.state();
  auto input = std::make_unique<testing_support::FakeDesktopInput>();
  input->front = platform::FocusedApp{"com.apple.mail", "Mail", 1};
  app.platform.input = std::move(input);
  if (!on_server) {
    auto engine = app::WhisperEngine::load(base_model());
    if (!engine) {
      state.SkipWithError(engine.error().message().c_str());
      return;
    }
    engine->warm_up();
    engine->wait_for_warm_up();
    app.recogniser.replace(std::move(*engine));
  }
  app.settings.update([&](VoiceSettings& settings) {
    settings.cleanup_enabled = false;
    settings.live_transcription = true;
    settings.recognizer = on_server ? Recognizer::server : Recognizer::local;
    settings.recognizer_url = on_server ? server->url() : "";
  });
  app.platform.audio = std::make_shared<platform::FileAudioHost>(
      std::vector<platform::VirtualInput>{bench::spoken_microphone(seconds, server_scratch().path())}, 0);

  for (auto _ : state) {
    bench::BlockCounter blocks(app.events);
    if (auto started = app.dictation.start(); !started) {
      state.SkipWithError(started.error().message().c_str());
      return;
    }
    if (!blocks.wait_for(static_cast<std::size_t>(seconds) * 10, std::chrono::seconds(seconds * 3 + 30))) {
      state.SkipWithError("the microphone did not play");
      return;
    }
    const auto stop = Clock::now();
    const auto result = app.dictation.stop();
    state.SetIterationTime(ms_since(stop) / 1'000.0);
    if (!result || result->text.empty()) {
      state.SkipWithError(result ? "no text" : result.error().message().c_str());
      return;
    }
  }
  app.dictation.shut_down();
}

const int server_benchmarks_registered = [] {
  for (const int seconds : {10, 30}) {
    for (const bool on_server : {false, true}) {
      const auto name = fmt::format("RecognitionServer/base/{}s/{}", seconds, on_server ? "server" : "local");
      benchmark::RegisterBenchmark(name.c_str(), BM_RecognitionServer, on_server, seconds)
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

}  // namespace
