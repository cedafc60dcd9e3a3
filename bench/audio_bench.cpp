// Audio conditioning and analysis costs: the pipeline on the commonest
// microphone format, pitch per block, speech bounds per minute of audio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ulo/audio/levels.hpp"
#include "ulo/audio/pipeline.hpp"
#include "ulo/audio/pitch.hpp"
#include "ulo/audio/vad.hpp"

namespace {

std::vector<std::int16_t> voice_like(std::size_t samples) {
  std::vector<std::int16_t> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / 16'000.0;
    // A 140 Hz voice with harmonics, talking half of every second.
    const double gate = std::fmod(t, 1.0) < 0.5 ? 1.0 : 0.0;
    const double wave = std::sin(2 * std::numbers::pi * 140 * t) + 0.5 * std::sin(2 * std::numbers::pi * 280 * t) +
                        0.25 * std::sin(2 * std::numbers::pi * 420 * t);
    out[i] = static_cast<std::int16_t>(gate * 6'000.0 * wave);
  }
  return out;
}

// One second of 48 kHz stereo per iteration, in 10 ms device buffers; the
// "x_realtime" rate is seconds of audio conditioned per second.
void BM_PipelineStereo48k(benchmark::State& state) {
  constexpr std::size_t kFrames = 48'000;
  constexpr std::size_t kBufferFrames = 480;
  std::vector<float> input(kFrames * 2);
  for (std::size_t i = 0; i < kFrames; ++i) {
    input[2 * i] = input[2 * i + 1] =
        static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48'000.0));
  }
  auto pipeline = *ulo::audio::AudioPipeline::create(48'000, 2);
  std::size_t blocks = 0;
  const ulo::audio::BlockSink sink = [&](std::span<const std::int16_t> block) {
    benchmark::DoNotOptimize(block.data());
    ++blocks;
  };
  for (auto _ : state) {
    for (std::size_t at = 0; at < input.size(); at += kBufferFrames * 2) {
      pipeline.push(std::span<const float>(input).subspan(at, kBufferFrames * 2), sink);
    }
  }
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_PipelineStereo48k)->Unit(benchmark::kMillisecond);

void BM_DetectF0Block(benchmark::State& state) {
  const auto block = voice_like(1'600);
  for (auto _ : state) benchmark::DoNotOptimize(ulo::audio::pitch::detect_f0(block));
}
BENCHMARK(BM_DetectF0Block)->Unit(benchmark::kMicrosecond);

void BM_BlockLevels(benchmark::State& state) {
  const auto block = voice_like(1'600);
  for (auto _ : state) benchmark::DoNotOptimize(ulo::audio::block_levels(block));
}
BENCHMARK(BM_BlockLevels)->Unit(benchmark::kMicrosecond);

void BM_SpeechBoundsMinute(benchmark::State& state) {
  const auto minute = voice_like(60 * 16'000);
  for (auto _ : state) benchmark::DoNotOptimize(ulo::audio::vad::speech_bounds(minute));
}
BENCHMARK(BM_SpeechBoundsMinute)->Unit(benchmark::kMicrosecond);

void BM_VoicedStretchesMinute(benchmark::State& state) {
  const auto minute = voice_like(60 * 16'000);
  for (auto _ : state) benchmark::DoNotOptimize(ulo::audio::vad::voiced_stretches(minute));
}
BENCHMARK(BM_VoicedStretchesMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
