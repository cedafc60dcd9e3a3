// Stop → text of whole dictations on a real engine: French speech with
// pauses played in real time by a prepared microphone, live transcription off
// ("whole"), on without abandoning ("live") and on with the stop's rule that
// abandons a slow live segment to recognise it with the tail ("abandon"), on
// generated models of base's, small's and large-v3-turbo-q5_0's dimensions
// that say one fixed phrase (so the decoder runs as long as it would on real
// speech). Each run reports how long the final pass on the tail
// took in the engine, so the session's own overhead is the difference, and
// live runs report how many times faster they answer than the same dictation
// without live transcription. The model is named like the catalogue variant
// of its dimensions and the variant's speed estimate is measured first by the
// app's own probe, as on a user's machine: the abandon rule decides from it
// while no live segment has finished yet.
//
// Slow (the audio plays in real time, and the large model is heavy): run alone,
//   build/bench/ulo_bench --benchmark_filter=StopToText/base
//   build/bench/ulo_bench --benchmark_filter='StopToText/large/30'
//   build/bench/ulo_bench --benchmark_filter='StopToText/base/10s/(whole|abandon)/'

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "elapsed_ms.hpp"
#include "cli/wav_input.hpp"
#include "fake_desktop_input.hpp"
#include "file_audio_host.hpp"
#include "run_program.hpp"
#include "services/model_speed.hpp"
#include "services/model_speed_probe.hpp"
#include "services/recogniser.hpp"
#include "spoken_dictation.hpp"
#include "temp_dir.hpp"
#include "ulo/asr/decoding.hpp"
#include "wav_file.hpp"
#include "test_model/whisper_test_model.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace ulo;

using bench::ms_since;

// What the generated models answer for any audio.
constexpr const char* kPhrase = "Bonjour, voici le texte dicté.";

const testing_support::TempDir& stop_to_text_scratch() {
  static testing_support::TempDir dir("stop-to-text");
  return dir;
}

struct ModelKind {
  const char* name;
  test_model::Shape shape;
  test_model::WeightFormat weights;
  const asr::ModelVariant& variant;  // of these dimensions
};

const ModelKind kBase{"base", test_model::Shape::base(), test_model::WeightFormat::f16, asr::kBaseModel};
const ModelKind kSmall{"small", test_model::Shape::small(), test_model::WeightFormat::q5_0, asr::kSmallModel};
const ModelKind kLarge{"large", test_model::Shape::large_v3_turbo(), test_model::WeightFormat::q5_0,
                       asr::kQuantisedModel};

// How the dictation treats live transcription.
enum class Mode { whole, live, abandon };

// One loaded engine per model kind, generated on first use.
std::shared_ptr<app::WhisperEngine> engine(const ModelKind& kind) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<app::WhisperEngine>> loaded;
  std::lock_guard lock(mutex);
  if (auto found = loaded.find(kind.name); found != loaded.end()) return found->second;
  // The variant's file name: the session finds the variant, and its
  // estimate, from the loaded model's file.
  const auto path = stop_to_text_scratch() / std::string(kind.variant.file_name);
  test_model::Options options;
  options.shape = kind.shape;
  options.weights = kind.weights;
  options.phrase = kPhrase;
  if (auto written = test_model::write_model(path, options); !written) throw std::runtime_error(written.error());
  auto engine = app::WhisperEngine::load(path);
  if (!engine) throw std::runtime_error(engine.error().message());
  fs::remove(path);
  return loaded[kind.name] = std::make_shared<app::WhisperEngine>(std::move(*engine));
}

// The engine, timing each recognition it is asked for; without `abandonable`
// a live segment always runs to its end.
class TimedRecogniser final : public app::Recogniser {
 public:
  TimedRecogniser(std::shared_ptr<app::WhisperEngine> engine, bool abandonable)
      : engine_(std::move(engine)), abandonable_(abandonable) {}

  Result<app::Transcript> transcribe(const app::TranscribeRequest& request) const override {
    const auto start = Clock::now();
    auto transcript = abandonable_ ? engine_->transcribe(request) : engine_->transcribe(without_abandon(request));
    std::lock_guard lock(mutex_);
    calls_.push_back({request.samples.size(), ms_since(start), !transcript.has_value()});
    return transcript;
  }

  struct Call {
    std::size_t samples;
    double ms;
    bool abandoned;
  };
  static app::TranscribeRequest without_abandon(app::TranscribeRequest request) {
    request.abandon = nullptr;
    return request;
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::shared_ptr<app::WhisperEngine> engine_;
  bool abandonable_;
  mutable std::mutex mutex_;
  mutable std::vector<Call> calls_;
};



// The probe's estimate for every catalogue variant, measured once.
const std::map<std::string, Result<std::uint32_t>>& probe_estimates() {
  static const auto estimates = [] {
    std::map<std::string, Result<std::uint32_t>> measured;
    const int threads = asr::decoding_threads(std::thread::hardware_concurrency());
    for (const auto* variant : asr::kCatalogue) {
      measured.emplace(variant->id, app::estimate_stop_to_text_ms(*variant, threads, {}));
    }
    return measured;
  }();
  return estimates;
}

// Puts the probe's estimates in the app's speed cache, as a first start on
// this machine leaves them, and loads them.
bool seed_speed_estimates(app::AppState& app) {
  app::ModelSpeed seeding(app.paths.cache_dir / "model-speed.json", app::this_machine(),
                          [](const asr::ModelVariant& variant, std::stop_token) {
                            return probe_estimates().at(std::string(variant.id));
                          });
  seeding.ensure_measured();
  seeding.wait();
  app.model_speed.ensure_measured();
  app.model_speed.wait();
  return std::ranges::all_of(asr::kCatalogue, [&](const auto* variant) {
    return app.model_speed.estimate_ms(variant->id).has_value();
  });
}

// Stop → text without live transcription, by model and length, for the
// live runs to compare with.
std::map<std::pair<std::string, int>, double>& whole_recording_ms() {
  static std::map<std::pair<std::string, int>, double> results;
  return results;
}

void BM_StopToText(benchmark::State& state, const ModelKind& kind, int seconds, Mode mode) {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const bool live = mode != Mode::whole;
  const auto microphone = bench::spoken_microphone(seconds, stop_to_text_scratch().path());
  auto recogniser = std::make_shared<TimedRecogniser>(engine(kind), mode == Mode::abandon);
  testing_support::AppFixture fixture;
  auto& app = fixture.state();
  auto input = std::make_unique<testing_support::FakeDesktopInput>();
  input->front = platform::FocusedApp{"com.apple.mail", "Mail", 1};
  app.platform.input = std::move(input);
  app.dictation.set_recogniser_source([recogniser] { return recogniser; });
  app.recogniser.replace(*engine(kind));
  if (!seed_speed_estimates(app)) {
    state.SkipWithError("the speed probe failed");
    return;
  }
  state.counters["estimate_ms"] = *app.model_speed.estimate_ms(kind.variant.id);
  app.settings.update([live](VoiceSettings& settings) {
    settings.cleanup_enabled = false;
    settings.live_transcription = live;
  });
  app.platform.audio = std::make_shared<platform::FileAudioHost>(std::vector<platform::VirtualInput>{microphone}, 0);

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
    const double stop_to_text = ms_since(stop);
    state.SetIterationTime(stop_to_text / 1'000.0);
    if (!result || result->text.empty()) {
      state.SkipWithError(result ? "no text" : result.error().message().c_str());
      return;
    }
    const auto calls = recogniser->calls();
    const auto tail = calls.back();
    state.counters["segments"] = static_cast<double>(calls.size() - 1);
    state.counters["abandoned"] = static_cast<double>(std::ranges::count_if(calls, &TimedRecogniser::Call::abandoned));
    state.counters["tail_s"] = static_cast<double>(tail.samples) / 16'000.0;
    state.counters["tail_engine_ms"] = tail.ms;
    state.counters["overhead_ms"] = stop_to_text - tail.ms;
    const auto key = std::make_pair(std::string(kind.name), seconds);
    if (!live) whole_recording_ms()[key] = stop_to_text;
    if (const auto off = whole_recording_ms().find(key); live && off != whole_recording_ms().end()) {
      state.counters["faster_than_off"] = off->second / stop_to_text;
    }
  }
  app.dictation.shut_down();
}

// The microphone's speech as the engine takes it (16 kHz mono).
std::expected<std::vector<std::int16_t>, std::string> recognition_samples(const platform::VirtualInput& microphone) {
  const auto wav = stop_to_text_scratch() / "speech.wav";
  std::vector<std::int16_t> samples(microphone.bytes.size() / 2);
  std::memcpy(samples.data(), microphone.bytes.data(), samples.size() * 2);
  test::write_wav(wav, microphone.config.sample_rate, microphone.config.channels, samples);
  return app::read_wav_recording(wav);
}

// One recognition of `seconds` of continuous speech, by audio context: the
// shape of a recognition's cost that the stop's rule predicts from.
void BM_RecognitionTime(benchmark::State& state, const ModelKind& kind, int seconds) {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const auto speech = recognition_samples(bench::spoken_microphone(seconds, stop_to_text_scratch().path()));
  if (!speech) {
    state.SkipWithError(speech.error().c_str());
    return;
  }
  const auto recogniser = engine(kind);
  for (auto _ : state) {
    app::TranscribeRequest request{*speech, {}, "fr-FR"};
    app::TranscribeTrace trace;
    const auto start = Clock::now();
    if (auto transcript = recogniser->transcribe(request, &trace); !transcript) {
      state.SkipWithError(transcript.error().message().c_str());
      return;
    }
    state.SetIterationTime(ms_since(start) / 1'000.0);
    state.counters["audio_ctx"] = trace.audio_ctx == 0 ? asr::kFullAudioContext : trace.audio_ctx;
    state.counters["kept_s"] = static_cast<double>(trace.kept_end - trace.kept_start) / 16'000.0;
  }
}

// Live off first, so each live run has its comparison.
const int stop_to_text_benchmarks_registered = [] {
  for (const auto* kind : {&kBase, &kSmall, &kLarge}) {
    for (const int seconds : {10, 30}) {
      for (const auto& [mode, label] : {std::pair{Mode::whole, "whole"}, std::pair{Mode::live, "live"},
                                       std::pair{Mode::abandon, "abandon"}}) {
        const auto name = fmt::format("StopToText/{}/{}s/{}", kind->name, seconds, label);
        benchmark::RegisterBenchmark(name.c_str(), BM_StopToText, *kind, seconds, mode)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  for (const auto* kind : {&kBase, &kSmall, &kLarge}) {
    for (const int seconds : {3, 10, 15, 20, 24, 30}) {
      const auto name = fmt::format("RecognitionTime/{}/{}s", kind->name, seconds);
      benchmark::RegisterBenchmark(name.c_str(), BM_RecognitionTime, *kind, seconds)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

}  // namespace
