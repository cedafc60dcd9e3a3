#pragma once
// The shared settings record behind its read-write lock. Readers copy what
// they need and release the lock at once.

#include <mutex>
#include <shared_mutex>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

class SettingsSlot {
 public:
  VoiceSettings get() const {
    std::shared_lock lock(mutex_);
    return settings_;
  }

  // Runs `read` on the record under the read lock and returns its result.
  template <typename F>
  auto read(F&& read) const {
    std::shared_lock lock(mutex_);
    return read(static_cast<const VoiceSettings&>(settings_));
  }

  void replace(VoiceSettings settings) {
    std::unique_lock lock(mutex_);
    settings_ = std::move(settings);
  }

  // Runs `change` on the record under the write lock.
  template <typename F>
  auto update(F&& change) {
    std::unique_lock lock(mutex_);
    return change(settings_);
  }

  // Held by a writer across "change the record, save it, announce it", so
  // that two writers never interleave and leave memory and disk disagreeing.
  // Readers are not held up by it.
  [[nodiscard]] std::unique_lock<std::mutex> lock_writes() { return std::unique_lock(writes_mutex_); }

 private:
  std::mutex writes_mutex_;
  mutable std::shared_mutex mutex_;
  VoiceSettings settings_ = default_settings();
};

}  // namespace ulo::app
