#pragma once
// The recogniser slot: an optional engine behind a read-write lock. Readers
// clone the engine and release the lock before recognising; replacing the
// engine leaves recognitions on the old one undisturbed (it lives until its
// last clone is gone).

#include <mutex>
#include <optional>
#include <shared_mutex>

#include "services/whisper_local.hpp"

namespace ulo::app {

class RecogniserSlot {
 public:
  std::optional<WhisperEngine> get() const {
    std::shared_lock lock(mutex_);
    return engine_;
  }

  bool has_engine() const {
    std::shared_lock lock(mutex_);
    return engine_.has_value();
  }

  // The old engine is freed after the lock is released: freeing a model
  // takes long enough to stall every reader.
  void replace(WhisperEngine engine) {
    std::optional<WhisperEngine> old;
    std::unique_lock lock(mutex_);
    old.swap(engine_);
    engine_ = std::move(engine);
    lock.unlock();
  }

 private:
  mutable std::shared_mutex mutex_;
  std::optional<WhisperEngine> engine_;
};

}  // namespace ulo::app
