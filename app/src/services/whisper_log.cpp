#include "services/whisper_log.hpp"

#include <mutex>
#include <string>
#include <string_view>

#include <whisper.h>

#include "services/whisper_engine_inner.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

thread_local bool load_found_no_weights = false;
thread_local bool load_lost_the_gpu = false;

void forward(ggml_log_level level, const char* text, void* /*user_data*/) {
  std::string_view line = text ? text : "";
  if (line.find("no tensors loaded from model file") != std::string_view::npos) load_found_no_weights = true;
  // whisper.cpp then carries on with the CPU alone.
  if (line.find("whisper_backend_init_gpu: failed to initialize") != std::string_view::npos) load_lost_the_gpu = true;
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  if (line.empty()) return;
  if (level == GGML_LOG_LEVEL_ERROR) {
    log::warn(whisper_log_target, "whisper.cpp", {{"detail", line}});
  } else {
    log::debug(whisper_log_target, "whisper.cpp", {{"detail", line}});
  }
}

}  // namespace

void route_whisper_logs() {
  static std::once_flag installed;
  std::call_once(installed, [] { whisper_log_set(forward, nullptr); });
}

void begin_model_load_watch() {
  load_found_no_weights = false;
  load_lost_the_gpu = false;
}

bool model_load_found_no_weights() { return load_found_no_weights; }

bool model_load_lost_the_gpu() { return load_lost_the_gpu; }

}  // namespace ulo::app
