#pragma once
// The one-shot stop signal of a recording. Whoever records registers what a
// stop must do (end the capture), so the recording loop sleeps until a block
// or the end of the capture arrives instead of polling the signal.

#include <functional>
#include <mutex>
#include <utility>

namespace ulo::app {

class StopSignal {
 public:
  void send() {
    std::lock_guard lock(mutex_);
    sent_ = true;
    if (on_stop_) std::exchange(on_stop_, nullptr)();
  }

  // `on_stop` runs once, on the sender's thread, when the signal is sent; at
  // once when it already was.
  void when_sent(std::function<void()> on_stop) {
    std::lock_guard lock(mutex_);
    if (sent_) {
      on_stop();
      return;
    }
    on_stop_ = std::move(on_stop);
  }

  // Drops a registered action; once this returns, it is not running either.
  void forget() {
    std::lock_guard lock(mutex_);
    on_stop_ = nullptr;
  }

 private:
  std::mutex mutex_;
  bool sent_ = false;
  std::function<void()> on_stop_;
};

}  // namespace ulo::app
