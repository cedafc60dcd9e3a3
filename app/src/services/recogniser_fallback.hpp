#pragma once
// A recognition server with the local model behind it: when the server fails
// (unreachable, refusing, too slow) the same audio is recognised here, and
// the rest of the dictation stays here rather than wait on the server again.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "services/recogniser.hpp"

namespace ulo::app {

class RecogniserWithFallback final : public Recogniser {
 public:
  // `announce` is called once, at the first fall-back.
  RecogniserWithFallback(std::shared_ptr<const Recogniser> server, WhisperEngine local, std::function<void()> announce)
      : server_(std::move(server)), local_(std::move(local)), announce_(std::move(announce)) {}

  Result<Transcript> transcribe(const TranscribeRequest& request) const override;
  bool abandonable() const override { return false; }
  std::size_t parallel_segments() const override { return server_->parallel_segments(); }

 private:
  std::shared_ptr<const Recogniser> server_;
  WhisperEngine local_;
  std::function<void()> announce_;
  mutable std::atomic<bool> fell_back_{false};
};

}  // namespace ulo::app
