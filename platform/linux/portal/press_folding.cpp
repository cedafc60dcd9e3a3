#include "press_folding.hpp"

namespace ulo::platform::portal {

std::optional<KeyState> PressFolding::activated(std::uint64_t timestamp_ms) {
  const bool repeat = held_ && timestamp_ms >= last_press_ms_ && timestamp_ms - last_press_ms_ < repeat_window_ms;
  held_ = true;
  last_press_ms_ = timestamp_ms;
  if (repeat) return std::nullopt;
  return KeyState::pressed;
}

std::optional<KeyState> PressFolding::deactivated() {
  if (!held_) return std::nullopt;
  held_ = false;
  return KeyState::released;
}

}  // namespace ulo::platform::portal
