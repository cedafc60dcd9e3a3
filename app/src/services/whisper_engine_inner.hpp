#pragma once
// What every clone of a WhisperEngine shares (private to the engine's files).

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <whisper.h>

#include "services/whisper_local.hpp"

namespace ulo::app {

struct ContextDeleter {
  void operator()(whisper_context* context) const { whisper_free(context); }
};

struct WhisperEngine::Inner {
  Inner() = default;
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;
  // The last clone to go waits for the warm-up, which borrows this engine.
  ~Inner() { join_warm_up(); }

  void join_warm_up() {
    const std::scoped_lock lock(warm_up_mutex);
    if (warm_up_thread.joinable()) warm_up_thread.join();
  }

  std::filesystem::path model_path;
  std::string backend_name = "cpu";
  std::string device = "CPU";
  std::unique_ptr<whisper_context, ContextDeleter> context;
  // Serialises recognitions: one whisper.cpp context decodes one thing at a time.
  std::mutex decode_lock;

  std::atomic<bool> warm_up_started{false};
  // Guards warm_up_thread: set once, joined once.
  std::mutex warm_up_mutex;
  std::thread warm_up_thread;
};

inline constexpr std::string_view whisper_log_target = "ulo_voice::whisper_local";

}  // namespace ulo::app
