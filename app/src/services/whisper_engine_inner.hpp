#pragma once
// What every clone of a WhisperEngine shares (private to the engine's files).

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include <whisper.h>

#include "services/whisper_local.hpp"

namespace ulo::app {

struct ContextDeleter {
  void operator()(whisper_context* context) const { whisper_free(context); }
};

struct WhisperEngine::Inner {
  std::filesystem::path model_path;
  std::unique_ptr<whisper_context, ContextDeleter> context;
  // Serialises recognitions: one whisper.cpp context decodes one thing at a time.
  std::mutex decode_lock;

  std::atomic<bool> warm_up_started{false};
  std::mutex warm_up_mutex;
  std::condition_variable warm_up_done;
  bool warm_up_running = false;
};

inline constexpr std::string_view whisper_log_target = "ulo_voice::whisper_local";

}  // namespace ulo::app
