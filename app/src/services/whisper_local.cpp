#include "services/whisper_local.hpp"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <span>
#include <system_error>
#include <thread>

#include "runtime/available_cpus.hpp"
#include "runtime/runtime.hpp"
#include "services/whisper_device.hpp"
#include "services/whisper_engine_inner.hpp"
#include "services/whisper_kernels.hpp"
#include "services/whisper_log.hpp"
#include "ulo/asr/decoding.hpp"
#include "ulo/asr/prompt.hpp"
#include "ulo/asr/transcript_text.hpp"
#include "ulo/audio/format.hpp"
#include "ulo/audio/vad.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

whisper_context_params context_params(bool use_gpu) {
  auto params = whisper_context_default_params();
  params.use_gpu = use_gpu;
  params.flash_attn = false;
  params.gpu_device = 0;
  params.dtw_token_timestamps = false;
  return params;
}

using ContextHandle = std::unique_ptr<whisper_context, ContextDeleter>;

// The load failures that lie in the model file itself.
constexpr std::string_view unreadable_file =
    "failed to load Whisper model: whisper.cpp could not read the file (see its log lines)";
constexpr std::string_view no_weights = "failed to load Whisper model: the file holds no weights (truncated?)";

// Null when whisper.cpp could not read the file (its log says why); an error
// when setting up the GPU threw, which ggml's Vulkan back end does when the
// device refuses to start.
std::expected<ContextHandle, std::string> init_context(const std::string& path, bool use_gpu) {
  try {
    return ContextHandle(whisper_init_from_file_with_params_no_state(path.c_str(), context_params(use_gpu)));
  } catch (const std::exception& failure) {
    return std::unexpected(std::string(failure.what()));
  } catch (...) {
    return std::unexpected(std::string("unknown exception"));
  }
}

// Why the model did not start on the GPU, if it did not.
std::optional<std::string> gpu_failure(const std::expected<ContextHandle, std::string>& context) {
  if (!context) return context.error();
  if (!*context) return "whisper.cpp could not load the model on it (see its log lines)";
  if (model_load_lost_the_gpu()) return "whisper.cpp could not initialise it";
  return std::nullopt;
}

// Leaves the GPU for the CPU with a warning, unless the caller insisted on it.
Result<void> give_up_gpu(Backend backend, std::optional<ComputeDevice>& gpu, const std::string& why) {
  if (backend == Backend::gpu) {
    return fail(ErrorKind::transcription, fmt::format("no GPU device: {} failed to start: {}", gpu->description, why));
  }
  log::warn(whisper_log_target, "GPU unusable, recognising on the CPU", {{"device", gpu->description}, {"error", why}});
  gpu.reset();
  return {};
}

// Opens the model on `gpu` when there is one. When that fails the model is
// opened on the CPU and `gpu` is cleared, unless the caller insisted on the GPU.
Result<ContextHandle> open_model(const std::string& path, Backend backend, std::optional<ComputeDevice>& gpu) {
  std::error_code size_error;
  const auto model_bytes = std::filesystem::file_size(path, size_error);
  if (const auto short_of = gpu && !size_error ? memory_shortfall(*gpu, model_bytes) : std::nullopt) {
    if (auto given_up = give_up_gpu(backend, gpu, *short_of); !given_up) return std::unexpected(given_up.error());
  }
  begin_model_load_watch();
  auto context = init_context(path, gpu.has_value());
  if (const auto why = gpu ? gpu_failure(context) : std::nullopt) {
    if (auto given_up = give_up_gpu(backend, gpu, *why); !given_up) return std::unexpected(given_up.error());
    // When the device gave no back end whisper.cpp has already carried on
    // with the CPU alone; otherwise nothing is loaded yet.
    if (!context || !*context) {
      begin_model_load_watch();
      context = init_context(path, false);
    }
  }
  if (!context) return fail(ErrorKind::transcription, "failed to load Whisper model: " + context.error());
  if (!*context) return fail(ErrorKind::transcription, std::string(unreadable_file));
  return std::move(*context);
}

std::string describe_full_failure(int code) {
  switch (code) {
    case -2: return "failed to compute the log-mel spectrogram";
    case -3: return "failed to detect the language";
    case -4: return "too many decoders";
    case -5: return "audio context larger than the model's";
    case -6: return "encoder failed";
    case -7: return "could not allocate the decoder's cache";
    case -8: return "decoder failed";
    default: return fmt::format("whisper_full_with_state returned {}", code);
  }
}

struct StateDeleter {
  void operator()(whisper_state* state) const { whisper_free_state(state); }
};
using StateHandle = std::unique_ptr<whisper_state, StateDeleter>;

// Everything a recognition decides before it decodes.
struct DecodePlan {
  std::vector<float> samples;
  std::optional<std::string> language;         // reported
  std::optional<std::string> whisper_language;  // passed on
  std::string prompt;
  int audio_ctx = 0;
  int threads = 0;
};

Result<DecodePlan> plan_decode(const TranscribeRequest& request, TranscribeTrace* trace) {
  const auto bounds = audio::vad::speech_bounds(request.samples);
  const std::span kept(request.samples.data() + bounds.start, bounds.end - bounds.start);
  DecodePlan plan;
  plan.samples.reserve(kept.size());
  for (const auto sample : kept) plan.samples.push_back(static_cast<float>(sample) / audio::kFullScale);
  plan.threads = asr::decoding_threads(static_cast<unsigned>(available_cpus()));
  plan.audio_ctx = asr::audio_ctx(kept.size());
  if (request.language) plan.language = asr::normalise_language(*request.language);
  plan.whisper_language = asr::whisper_language(plan.language);
  plan.prompt = asr::initial_prompt(request.terms, request.punctuate);
  if (trace) {
    *trace = {bounds.start, bounds.end, plan.audio_ctx, plan.language, plan.prompt, plan.threads, false, {}};
  }
  // whisper.cpp takes C strings: a NUL would silently cut them short.
  if (plan.whisper_language && plan.whisper_language->find('\0') != std::string::npos) {
    return fail(ErrorKind::transcription, "language contains a NUL character");
  }
  if (plan.prompt.find('\0') != std::string::npos) {
    return fail(ErrorKind::transcription, "prompt contains a NUL character");
  }
  return plan;
}

bool abandon_requested(void* data) {
  auto* abandoning = static_cast<Abandoning*>(data);
  abandoning->encoded.store(true);
  return abandoning->requested.load();
}

whisper_full_params full_params(const DecodePlan& plan, Abandoning* abandon) {
  auto params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of = 1;
  params.n_threads = plan.threads;
  params.translate = false;
  params.no_context = true;
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  params.suppress_blank = true;
  params.audio_ctx = plan.audio_ctx;
  if (plan.whisper_language) params.language = plan.whisper_language->c_str();
  if (!plan.prompt.empty()) params.initial_prompt = plan.prompt.c_str();
  if (abandon != nullptr) {
    params.abort_callback = abandon_requested;
    params.abort_callback_user_data = abandon;
  }
  return params;
}

std::string joined_segments(whisper_state* state) {
  std::string text;
  const int segments = whisper_full_n_segments_from_state(state);
  for (int i = 0; i < segments; ++i) {
    const char* segment = whisper_full_get_segment_text_from_state(state, i);
    if (segment == nullptr || !asr::is_valid_utf8(segment)) {
      log::warn(whisper_log_target, "skipping non-utf8 segment",
                {{"error", segment == nullptr ? "segment text missing" : "invalid UTF-8 in segment text"}});
      continue;
    }
    text += segment;  // segments carry their own leading spaces
  }
  return text;
}

}  // namespace

Result<WhisperEngine> WhisperEngine::load(const std::filesystem::path& model, Backend backend) {
  const auto& native = model.native();
  if (native.find('\0') != std::string::npos) {
    return fail(ErrorKind::transcription, "failed to load Whisper model: path contains a NUL character");
  }
  std::error_code error;
  if (const auto status = std::filesystem::status(model, error); error || !std::filesystem::exists(status)) {
    return fail(ErrorKind::transcription,
                fmt::format("Whisper model not found at {} — download it from the settings", native));
  }
  if (!asr::is_valid_utf8(native)) return fail(ErrorKind::internal, "non-utf8 model path");

  route_whisper_logs();
  // Back ends loaded at run time (the package's) are only listed once loaded.
  if (auto kernels = load_whisper_cpu_kernels(); !kernels) {
    return fail(ErrorKind::transcription, "failed to load Whisper model: " + kernels.error());
  }
  auto gpu = backend == Backend::cpu ? std::nullopt : first_gpu();
  if (backend == Backend::gpu && !gpu) {
    return fail(ErrorKind::transcription, "no GPU device: this build or this machine offers none to whisper.cpp");
  }
  auto context = open_model(native, backend, gpu);
  if (!context) return std::unexpected(context.error());
  auto inner = std::make_shared<Inner>();
  inner->model_path = model;
  inner->context = std::move(*context);
  // A file cut short after its vocabulary loads without error and then
  // recognises nothing: refuse it rather than report a working recogniser.
  if (model_load_found_no_weights()) {
    log::error(whisper_log_target, "Whisper model file holds no weights (truncated download?)",
               {{"model", model}});
    return fail(ErrorKind::transcription, std::string(no_weights));
  }
  inner->backend_name = gpu ? gpu->backend : "cpu";
  inner->device = gpu ? gpu->description : cpu_description();
  log::info(whisper_log_target, "Whisper model loaded",
            {{"model", model}, {"backend", inner->backend_name}, {"device", inner->device}});
  return WhisperEngine(std::move(inner));
}

bool is_model_file_fault(const AppError& error) {
  return error.kind() == ErrorKind::transcription && (error.detail() == unreadable_file || error.detail() == no_weights);
}

const std::filesystem::path& WhisperEngine::model_path() const { return inner_->model_path; }

const std::string& WhisperEngine::backend_name() const { return inner_->backend_name; }

const std::string& WhisperEngine::device() const { return inner_->device; }

Result<Transcript> WhisperEngine::transcribe(const TranscribeRequest& request, TranscribeTrace* trace) const {
  const auto started = std::chrono::steady_clock::now();
  auto result = recognise(request, trace);
  if (trace) {
    trace->elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  }
  return result;
}

Result<Transcript> WhisperEngine::recognise(const TranscribeRequest& request, TranscribeTrace* trace) const {
  if (request.samples.empty()) return Transcript{};

  auto plan = plan_decode(request, trace);
  if (!plan) return std::unexpected(plan.error());
  if (audio::vad::voiced_stretches(request.samples) * audio::vad::kVoicedStretchMs < audio::vad::kMinVoicedMs) {
    log::info(whisper_log_target, "audio quasi muet — transcription sautée (anti-hallucination)");
    return Transcript{"", plan->language};
  }

  std::scoped_lock decode(inner_->decode_lock);
  // Abandoned while it waited for the engine: the encoder would not look.
  if (request.abandon && request.abandon->requested.load()) {
    return fail(ErrorKind::transcription, "inference abandoned");
  }
  StateHandle state(whisper_init_state(inner_->context.get()));
  if (!state) return fail(ErrorKind::transcription, "create_state failed: whisper_init_state returned null");
  if (plan->samples.empty()) return fail(ErrorKind::transcription, "inference failed: no samples");

  const int code = whisper_full_with_state(inner_->context.get(), state.get(), full_params(*plan, request.abandon.get()),
                                           plan->samples.data(), static_cast<int>(plan->samples.size()));
  if (code == -7) (void)state.release();  // whisper.cpp has already freed the state on this path
  if (code != 0) {
    if (request.abandon && request.abandon->requested.load()) {
      return fail(ErrorKind::transcription, "inference abandoned");
    }
    return fail(ErrorKind::transcription, "inference failed: " + describe_full_failure(code));
  }

  std::string text(asr::trim_whitespace(joined_segments(state.get())));
  if (asr::is_known_hallucination(text)) {
    log::info(whisper_log_target, "hallucination Whisper connue — sortie vidée", {{"text", text}});
    text.clear();
  }
  if (trace) trace->decoded = true;
  return Transcript{std::move(text), plan->language};
}

std::future<Result<Transcript>> transcribe_async(Runtime& runtime, WhisperEngine engine, TranscribeRequest request) {
  return runtime.spawn_blocking([engine = std::move(engine), request = std::move(request)]() -> Result<Transcript> {
    try {
      return engine.transcribe(request);
    } catch (const std::exception& crash) {
      return fail(ErrorKind::transcription, fmt::format("whisper task crashed: {}", crash.what()));
    } catch (...) {
      return fail(ErrorKind::transcription, "whisper task crashed: unknown exception");
    }
  });
}

}  // namespace ulo::app
