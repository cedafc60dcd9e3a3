// The recogniser on a model of large-v3-turbo's real dimensions, its weight
// matrices in q5_0 like the downloaded file, with random weights (generated
// here into a temporary directory). Random weights never emit an end of text,
// so the decoder always runs to its token limit: encoder and decoder times are
// reported apart, and the encoder is what the reduced audio context is for.
//
// Slow: tens of seconds per run on two cores. Run alone:
//   build/bench/ulo_bench --benchmark_filter=Whisper

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "services/whisper_local.hpp"
#include "test_model/whisper_test_model.hpp"
#include "ulo/asr/decoding.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double resident_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// Voiced throughout: a 150 Hz buzz with harmonics, its loudness swinging at
// syllable rate.
std::vector<std::int16_t> speech_like(double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 16'000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / 16'000.0;
    const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 4.0 * t);
    const double buzz = std::sin(2 * M_PI * 150 * t) + 0.5 * std::sin(2 * M_PI * 300 * t) + 0.25 * std::sin(2 * M_PI * 450 * t);
    samples[i] = static_cast<std::int16_t>(envelope * buzz * 6'000.0);
  }
  return samples;
}

std::vector<float> as_floats(const std::vector<std::int16_t>& samples) {
  std::vector<float> floats;
  floats.reserve(samples.size());
  for (const auto s : samples) floats.push_back(static_cast<float>(s) / 32'767.0F);
  return floats;
}

// The model file, generated on first use and removed at exit.
const fs::path& large_model() {
  struct Generated {
    fs::path dir;
    fs::path file;
    Generated() {
      std::string pattern = (fs::temp_directory_path() / "ulo-bench-XXXXXX").string();
      dir = ::mkdtemp(pattern.data());
      file = dir / "ggml-large-v3-turbo-q5_0.bin";
      ulo::test_model::Options options;
      options.shape = ulo::test_model::Shape::large_v3_turbo();
      options.weights = ulo::test_model::WeightFormat::q5_0;
      const auto start = Clock::now();
      const auto written = ulo::test_model::write_model(file, options);
      if (!written) throw std::runtime_error(written.error());
      std::fprintf(stderr, "generated %s: %.0f MB in %.1f s\n", file.c_str(), static_cast<double>(*written) / 1e6,
                   seconds_since(start));
    }
    ~Generated() { fs::remove_all(dir); }
  };
  static Generated generated;
  return generated.file;
}

const ulo::app::WhisperEngine& engine() {
  static const auto loaded = [] {
    auto engine = ulo::app::WhisperEngine::load(large_model());
    if (!engine) throw std::runtime_error(engine.error().message());
    return std::move(*engine);
  }();
  return loaded;
}

void quiet_whisper_logs() {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
}

void BM_WhisperLoad(benchmark::State& state) {
  large_model();
  quiet_whisper_logs();
  for (auto _ : state) {
    const double before = resident_mb();
    const auto start = Clock::now();
    auto loaded = ulo::app::WhisperEngine::load(large_model());
    state.SetIterationTime(seconds_since(start));
    if (!loaded) {
      state.SkipWithError(loaded.error().message().c_str());
      return;
    }
    state.counters["resident_MB"] = resident_mb() - before;
  }
}

// whisper.cpp alone on its context's own state, with the engine's decoding
// parameters; one temperature only, since only the encoder is judged here.
void BM_WhisperEncoder(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  const bool reduced = state.range(1) != 0;
  quiet_whisper_logs();
  static whisper_context* context = [] {
    auto params = whisper_context_default_params();
    params.flash_attn = false;
    return whisper_init_from_file_with_params(large_model().c_str(), params);
  }();
  const auto samples = as_floats(speech_like(seconds));
  auto params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.n_threads = ulo::asr::decoding_threads(std::thread::hardware_concurrency());
  params.no_context = true;
  params.language = "fr";
  params.print_progress = false;
  params.temperature_inc = 0.0F;
  params.audio_ctx = reduced ? ulo::asr::audio_ctx(samples.size()) : 0;
  for (auto _ : state) {
    whisper_reset_timings(context);
    const auto start = Clock::now();
    if (whisper_full(context, params, samples.data(), static_cast<int>(samples.size())) != 0) {
      state.SkipWithError("whisper_full failed");
      return;
    }
    const double total = seconds_since(start);
    std::unique_ptr<whisper_timings> timings(whisper_get_timings(context));
    const double encoder = timings->encode_ms / 1000.0;
    state.SetIterationTime(encoder);
    state.counters["audio_ctx"] = params.audio_ctx == 0 ? ulo::asr::kFullAudioContext : params.audio_ctx;
    state.counters["encoder_s"] = encoder;
    state.counters["rest_s"] = total - encoder;
  }
}

// whisper.cpp alone with everything the engine passes (prompt, fallback):
// the yardstick for the engine's own overhead.
void BM_WhisperAlone(benchmark::State& state) {
  const auto samples = as_floats(speech_like(static_cast<double>(state.range(0))));
  quiet_whisper_logs();
  whisper_context* context = whisper_init_from_file_with_params(large_model().c_str(), [] {
    auto params = whisper_context_default_params();
    params.flash_attn = false;
    return params;
  }());
  auto params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.n_threads = ulo::asr::decoding_threads(std::thread::hardware_concurrency());
  params.no_context = true;
  params.language = "fr";
  params.print_progress = false;
  params.initial_prompt = "Notes de dictée mentionnant Kubernetes, Figma.";
  params.audio_ctx = ulo::asr::audio_ctx(samples.size());
  for (auto _ : state) {
    const auto start = Clock::now();
    if (whisper_full(context, params, samples.data(), static_cast<int>(samples.size())) != 0) {
      state.SkipWithError("whisper_full failed");
    }
    state.SetIterationTime(seconds_since(start));
  }
  whisper_free(context);
}

// The engine's whole recognition (trimming, prompt, decode with fallback).
void BM_WhisperTranscribe(benchmark::State& state) {
  const auto samples = speech_like(static_cast<double>(state.range(0)));
  quiet_whisper_logs();
  engine();
  for (auto _ : state) {
    ulo::app::TranscribeTrace trace;
    const auto start = Clock::now();
    const auto transcript = engine().transcribe({samples, {"Kubernetes", "Figma"}, "fr-FR", true}, &trace);
    state.SetIterationTime(seconds_since(start));
    if (!transcript) {
      state.SkipWithError(transcript.error().message().c_str());
      return;
    }
    state.counters["audio_ctx"] = trace.audio_ctx;
  }
}

}  // namespace

BENCHMARK(BM_WhisperLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WhisperEncoder)
    ->ArgNames({"speech_s", "reduced"})
    ->ArgsProduct({{3, 10, 20}, {1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WhisperAlone)->ArgName("speech_s")->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WhisperTranscribe)
    ->ArgName("speech_s")
    ->Arg(3)
    ->Arg(10)
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
