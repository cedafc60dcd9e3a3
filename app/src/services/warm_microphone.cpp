#include "services/warm_microphone.hpp"

#include <pthread.h>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "ulo/audio/preroll_ring.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::services {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a take waits at most for the feeder to let go of the queue.
constexpr auto kFeedSlice = 20ms;

}  // namespace

// One kept capture with its ring, fed by its own thread until it is taken,
// closed, or its time is up. Until the thread has been joined only it touches
// the capture and the ring.
struct WarmMicrophone::Kept {
  Kept(OpenCapture capture_, Clock::time_point until_) : capture(std::move(capture_)), until(until_) {}

  void feed() {
    pthread_setname_np(pthread_self(), "ulo-voice-warm");
    while (!stop_asked.load()) {
      if (close_asked.load()) {
        log::info(app::log_targets::warm_microphone, "microphone closed: no longer kept open");
        return release();
      }
      if (Clock::now() >= until) {
        log::info(app::log_targets::warm_microphone, "microphone closed: the time it stays open is up");
        return release();
      }
      if (!capture->blocks.wait_for(kFeedSlice)) continue;
      while (auto block = capture->blocks.try_receive()) ring.push(*block);
      if (capture->blocks.finished()) {
        log::warn(app::log_targets::warm_microphone, "the microphone kept open stopped delivering");
        return release();
      }
    }
  }

  // The capture released and the ring wiped; on the feeder thread or once it ended.
  void release() {
    capture.reset();
    ring.clear();
    open.store(false);
  }

  void join() {
    stop_asked.store(true);
    if (thread.joinable()) thread.join();
  }

  std::optional<OpenCapture> capture;
  audio::PrerollRing ring;
  Clock::time_point until;
  std::atomic<bool> stop_asked{false};
  std::atomic<bool> close_asked{false};
  std::atomic<bool> open{true};
  std::thread thread;
};

WarmMicrophone::WarmMicrophone() = default;

WarmMicrophone::~WarmMicrophone() { close(); }

void WarmMicrophone::keep(OpenCapture capture, std::chrono::milliseconds duration) {
  if (duration <= 0ms) return close();
  // What the dictation did not take was heard before it ended: never pre-roll.
  while (capture.blocks.try_receive()) {
  }
  auto kept = std::make_unique<Kept>(std::move(capture), Clock::now() + duration);
  try {
    kept->thread = std::thread([raw = kept.get()] { raw->feed(); });
  } catch (const std::system_error& error) {
    log::warn(app::log_targets::warm_microphone, "the microphone cannot be kept open", {{"error", error.what()}});
    return;
  }
  log::info(app::log_targets::warm_microphone, "microphone kept open", {{"seconds", duration.count() / 1'000}});
  std::unique_ptr<Kept> before;
  {
    std::lock_guard lock(mutex_);
    before = std::exchange(kept_, std::move(kept));
  }
  if (before) {
    before->join();
    before->release();
  }
}

std::unique_ptr<WarmMicrophone::Kept> WarmMicrophone::take_kept() {
  std::unique_ptr<Kept> kept;
  {
    std::lock_guard lock(mutex_);
    kept = std::move(kept_);
  }
  if (kept) kept->join();
  return kept;
}

std::optional<WarmStart> WarmMicrophone::take() {
  auto kept = take_kept();
  if (!kept || !kept->capture) return std::nullopt;
  WarmStart start{std::move(*kept->capture), kept->ring.take()};
  return start;
}

void WarmMicrophone::close() {
  if (auto kept = take_kept()) kept->release();
}

void WarmMicrophone::close_soon() {
  std::lock_guard lock(mutex_);
  if (kept_) kept_->close_asked.store(true);
}

bool WarmMicrophone::is_open() const {
  std::lock_guard lock(mutex_);
  return kept_ && kept_->open.load();
}

}  // namespace ulo::services
