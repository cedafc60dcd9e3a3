#include "services/model_speed_probe.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <whisper.h>

#include "services/whisper_log.hpp"
#include "test_model/whisper_test_model.hpp"
#include "ulo/asr/decoding.hpp"
#include "ulo/asr/stop_plan.hpp"

namespace ulo::app {
namespace {

// 3 s of audio: long enough for the matrix products to dominate, short
// enough to time five variants in seconds.
constexpr int kProbeCtx = 150;
constexpr int kProbeSamples = kProbeCtx * 320;
// A phrase model decodes the prompt in one pass, then its phrase, then stops.
constexpr int kProbeSteps = 2;
constexpr int kRuns = 3;  // the fastest of three runs: the machine is shared

struct ContextDeleter {
  void operator()(whisper_context* context) const { whisper_free(context); }
};

test_model::Shape probe_shape(const asr::ModelDimensions& d, int layers) {
  return {d.n_vocab, 1500, d.n_state, d.n_head, layers, 448, d.n_head, layers, d.n_mels};
}

std::vector<float> probe_audio() {
  std::vector<float> samples(kProbeSamples);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.25F * static_cast<float>(std::sin(2.0 * std::numbers::pi * 150.0 * static_cast<double>(i) / 16000.0));
  }
  return samples;
}

bool abort_when_stopped(void* stop) { return static_cast<std::stop_token*>(stop)->stop_requested(); }

Result<PhaseTimes> time_model(const asr::ModelVariant& variant, int layers, int threads, std::stop_token& stop) {
  // Each step takes a moment: a quitting application should not wait for them all.
  const auto stopped = [&stop] { return fail(ErrorKind::transcription, "the measurement was stopped"); };
  if (stop.stop_requested()) return stopped();
  test_model::Options options;
  options.shape = probe_shape(variant.dimensions, layers);
  options.weights = variant.quantised ? test_model::WeightFormat::q5_0 : test_model::WeightFormat::f16;
  options.phrase = " mesure";
  auto bytes = test_model::model_bytes(options);

  auto params = whisper_context_default_params();
  params.use_gpu = false;
  route_whisper_logs();
  std::unique_ptr<whisper_context, ContextDeleter> context(
      whisper_init_from_buffer_with_params(bytes.data(), bytes.size(), params));
  bytes = {};
  if (!context) return fail(ErrorKind::transcription, "the probe model did not load");
  if (stop.stop_requested()) return stopped();

  auto full = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  full.n_threads = threads;
  full.audio_ctx = kProbeCtx;
  full.language = "fr";
  full.no_context = true;
  full.print_progress = false;
  full.print_realtime = false;
  full.print_special = false;
  full.print_timestamps = false;
  full.abort_callback = abort_when_stopped;
  full.abort_callback_user_data = &stop;
  const auto audio = probe_audio();
  PhaseTimes best{1e12, 1e12};
  for (int run = 0; run < kRuns; ++run) {
    whisper_reset_timings(context.get());
    if (whisper_full(context.get(), full, audio.data(), static_cast<int>(audio.size())) != 0 || stop.stop_requested()) {
      return fail(ErrorKind::transcription, "the probe decode did not finish");
    }
    // whisper.cpp hands over a copy the caller deletes.
    const std::unique_ptr<whisper_timings> timings(whisper_get_timings(context.get()));
    if (timings == nullptr) return fail(ErrorKind::transcription, "whisper.cpp kept no timings");
    best.encode_ms = std::min(best.encode_ms, static_cast<double>(timings->encode_ms));
    best.decode_ms = std::min(best.decode_ms, static_cast<double>(timings->decode_ms + timings->batchd_ms +
                                                                    timings->prompt_ms));
  }
  return best;
}

// Fixed and per-layer parts of one phase from the one- and `more_layers`
// times; noise can make the difference negative, which counts as no
// per-layer cost.
double scale_layers(double one, double more, int more_layers, int layers) {
  const double per_layer = std::max(more - one, 0.0) / (more_layers - 1);
  const double fixed = std::max(one - per_layer, 0.0);
  return fixed + per_layer * layers;
}

}  // namespace

std::uint32_t scale_to_10s(const PhaseTimes& one_layer, const PhaseTimes& more_layers,
                           const asr::ModelDimensions& dimensions, int probe_ctx, int probe_steps) {
  const double context_ratio = asr::context_work(asr::audio_ctx(160'000)) / asr::context_work(probe_ctx);
  const double encode =
      scale_layers(one_layer.encode_ms, more_layers.encode_ms, kProbeLayers, dimensions.n_audio_layer) * context_ratio;
  const double per_step =
      scale_layers(one_layer.decode_ms, more_layers.decode_ms, kProbeLayers, dimensions.n_text_layer) / probe_steps;
  return static_cast<std::uint32_t>(std::lround(encode + per_step * kDecodeStepsPer10s));
}

Result<std::uint32_t> estimate_stop_to_text_ms(const asr::ModelVariant& variant, int threads, std::stop_token stop) {
  const auto one = time_model(variant, 1, threads, stop);
  if (!one) return std::unexpected(one.error());
  const auto more = time_model(variant, kProbeLayers, threads, stop);
  if (!more) return std::unexpected(more.error());
  return scale_to_10s(*one, *more, variant.dimensions, kProbeCtx, kProbeSteps);
}

}  // namespace ulo::app
