#pragma once
// A recogniser that answers from a script, one reply per call (text or
// error, after a delay), and records what it was asked.

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "services/recogniser.hpp"

namespace ulo::testing_support {

class ScriptedRecogniser final : public app::Recogniser {
 public:
  struct Reply {
    std::variant<std::string, AppError> outcome;
    std::chrono::milliseconds delay{0};
  };

  void push(Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
  // Said when the script has run out.
  void set_default_text(std::string text) {
    std::lock_guard lock(mutex_);
    default_text_ = std::move(text);
  }
  // The number of samples of each request, in call order.
  std::vector<std::size_t> requested_lengths() const {
    std::lock_guard lock(mutex_);
    return lengths_;
  }

  // Live segments recognised side by side, as a server allows.
  void set_parallel_segments(std::size_t count) { parallel_ = count; }
  std::size_t parallel_segments() const override { return parallel_; }

  Result<app::Transcript> transcribe(const app::TranscribeRequest& request) const override {
    Reply reply{default_text_};
    {
      std::lock_guard lock(mutex_);
      lengths_.push_back(request.samples.size());
      if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
      } else {
        reply.outcome = default_text_;
      }
    }
    std::this_thread::sleep_for(reply.delay);
    if (auto* error = std::get_if<AppError>(&reply.outcome)) return std::unexpected(*error);
    return app::Transcript{std::get<std::string>(reply.outcome), request.language};
  }

 private:
  mutable std::mutex mutex_;
  mutable std::deque<Reply> replies_;
  mutable std::vector<std::size_t> lengths_;
  std::string default_text_ = "bonjour";
  std::atomic<std::size_t> parallel_{1};
};

}  // namespace ulo::testing_support
