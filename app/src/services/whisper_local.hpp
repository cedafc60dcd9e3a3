#pragma once
// The local recogniser: a whisper.cpp model loaded once, shared by cheap
// clones, turning 16 kHz mono recordings into raw text. Recognitions on one
// engine are serialised by its decode lock; each one creates and frees its own
// decoding state, so nothing carries over between recordings.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ulo/error.hpp"

namespace ulo::app {

class Runtime;

// Lets another thread abandon a recognition. whisper.cpp looks only between
// its passes: once the encoder (most of a large model's time) has run, then
// after each decoder step.
struct Abandoning {
  std::atomic<bool> requested{false};
  // Set when the recognition first looked: from then on an abandon takes
  // effect at once.
  std::atomic<bool> encoded{false};
};

struct TranscribeRequest {
  std::vector<std::int16_t> samples;  // the whole recording, 16 kHz mono
  std::vector<std::string> terms;     // the user's vocabulary, in stored order
  std::optional<std::string> language;  // "fr-FR", "auto", ...
  bool punctuate = true;
  // Requested by another thread, the recognition ends early with the error
  // "inference abandoned".
  std::shared_ptr<Abandoning> abandon = {};
};

struct Transcript {
  std::string text;
  std::optional<std::string> language;  // as requested, normalised
  bool operator==(const Transcript&) const = default;
};

// What one recognition chose and how long it took (`ulo-voice transcribe --explain`).
struct TranscribeTrace {
  std::size_t kept_start = 0;
  std::size_t kept_end = 0;
  int audio_ctx = 0;
  std::optional<std::string> language;
  std::string prompt;
  int threads = 0;
  bool decoded = false;
  std::chrono::milliseconds elapsed{0};
};

// Where recognition runs: `automatic` takes the first suitable GPU of the
// back ends built in (discrete or integrated; Vulkan) and falls back to the
// CPU when there is none or it fails; `gpu` fails without one.
enum class Backend { automatic, cpu, gpu };

class WhisperEngine {
 public:
  // Errors: transcription kind "Whisper model not found at {path} — download
  // it from the settings" and "failed to load Whisper model: {error}";
  // internal kind "non-utf8 model path"; with Backend::gpu and no GPU,
  // transcription kind "no GPU device: {why}".
  static Result<WhisperEngine> load(const std::filesystem::path& model, Backend backend = Backend::automatic);

  // Blocking, for the length of the decode. Errors are of the transcription kind.
  Result<Transcript> transcribe(const TranscribeRequest& request, TranscribeTrace* trace = nullptr) const;

  const std::filesystem::path& model_path() const;
  // "cpu", or the GPU back end's name ("Vulkan0"); and the device's description.
  const std::string& backend_name() const;
  const std::string& device() const;

  // Starts the one warm-up decode of this engine on its own thread; false when
  // it was already started (by this or any clone). The thread is joined by
  // wait_for_warm_up() or, at the latest, when the last clone goes away.
  bool warm_up() const;
  // Blocks until a started warm-up thread has ended and is joined (at once
  // when none was started).
  void wait_for_warm_up() const;

 private:
  struct Inner;
  explicit WhisperEngine(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {}
  Result<Transcript> recognise(const TranscribeRequest& request, TranscribeTrace* trace) const;
  std::shared_ptr<Inner> inner_;
};

// Whether a failed load lies in the model file (whisper.cpp cannot read it,
// or it holds no weights) rather than in the installation (no CPU kernels),
// the machine (no GPU) or the path given: only such a file is set aside.
bool is_model_file_fault(const AppError& error);

// The recognition on the runtime's blocking pool. An exception escaping the
// worker becomes the transcription error "whisper task crashed: {error}".
std::future<Result<Transcript>> transcribe_async(Runtime& runtime, WhisperEngine engine, TranscribeRequest request);

}  // namespace ulo::app
