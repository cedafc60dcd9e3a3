#pragma once
// The shortcut texts the hotkey service holds right now. The pages pause the
// dictation key while they capture a new one; this record is how the back end
// (and `shortcuts_status`) knows whether the stored keys are live again.

#include <mutex>
#include <optional>
#include <string>

namespace ulo::app {

struct ShortcutTexts {
  std::optional<std::string> record;
  std::optional<std::string> command;
  bool operator==(const ShortcutTexts&) const = default;
};

class RegisteredShortcuts {
 public:
  ShortcutTexts get() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  void set_record(std::string text) {
    std::lock_guard lock(mutex_);
    texts_.record = std::move(text);
  }
  void set_command(std::string text) {
    std::lock_guard lock(mutex_);
    texts_.command = std::move(text);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    texts_ = {};
  }

 private:
  mutable std::mutex mutex_;
  ShortcutTexts texts_;
};

}  // namespace ulo::app
