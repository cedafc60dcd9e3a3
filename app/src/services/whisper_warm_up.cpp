// The one decode that follows every load, on its own thread, so the first
// dictation does not pay for whisper.cpp's lazy allocations.

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "services/whisper_engine_inner.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view kWarmUpThreadName = "ulo-voice-whisper-warmup";

// 0.4 s of a 150 Hz tone: voiced throughout, so it runs a full decode.
std::vector<std::int16_t> warm_up_tone() {
  std::vector<std::int16_t> samples(6'400);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double value = std::trunc(std::sin(static_cast<double>(i) / 16'000.0 * 942.47784) * 8'000.0);
    samples[i] = static_cast<std::int16_t>(std::clamp(value, -32'768.0, 32'767.0));
  }
  return samples;
}

// Linux keeps 15 bytes of a thread name.
void name_this_thread() {
  const std::string name(kWarmUpThreadName.substr(0, 15));
  pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace

bool WhisperEngine::warm_up() const {
  if (inner_->warm_up_started.exchange(true)) return false;
  // A borrowed (non-owning) handle: the thread never holds the engine alive,
  // so the engine's last owner, not the thread, frees it, after joining it.
  const WhisperEngine borrowed(std::shared_ptr<Inner>(std::shared_ptr<Inner>(), inner_.get()));
  const std::scoped_lock lock(inner_->warm_up_mutex);
  try {
    inner_->warm_up_thread = std::thread([borrowed] {
      name_this_thread();
      auto result = borrowed.transcribe({warm_up_tone(), {}, "en", false});
      if (result) {
        log::info(whisper_log_target, "Whisper engine warmed up");
      } else {
        log::warn(whisper_log_target, "Whisper warm-up failed (non-fatal)", {{"error", result.error().message()}});
      }
    });
  } catch (const std::system_error& error) {
    log::warn(whisper_log_target, "failed to spawn Whisper warm-up thread", {{"error", error.what()}});
    inner_->warm_up_started = false;
    return false;
  }
  return true;
}

void WhisperEngine::wait_for_warm_up() const { inner_->join_warm_up(); }

}  // namespace ulo::app
