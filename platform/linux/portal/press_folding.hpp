#pragma once
// The desktop's Activated / Deactivated signals as one press and one release:
// a held key sends Activated again at every keyboard repeat.

#include <cstdint>
#include <optional>

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform::portal {

class PressFolding {
 public:
  // A press that comes this soon after the previous one while the key is
  // held is a repeat; later, the desktop lost a release (some send none) and
  // it is a new press.
  static constexpr std::uint64_t repeat_window_ms = 1000;

  // What an Activated signal at `timestamp_ms` (the desktop's clock) means.
  std::optional<KeyState> activated(std::uint64_t timestamp_ms);
  // What a Deactivated signal means.
  std::optional<KeyState> deactivated();

 private:
  bool held_ = false;
  std::uint64_t last_press_ms_ = 0;
};

}  // namespace ulo::platform::portal
