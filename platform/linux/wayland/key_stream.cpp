/*
 * Turns raw key events into pressed, interrupted and released transitions of the bindings it was
 * given. It remembers which keys are down and which bindings are held, so events must arrive in
 * order. A transition names its binding by position, which `EvdevHotkeys` uses to pick the
 * handler.
 */
#include "key_stream.hpp"

#include <algorithm>

#include "evdev_codes.hpp"

namespace ulo::platform::wayland {
namespace {

// The values of an EV_KEY record.
constexpr int key_released = 0;
constexpr int key_pressed = 1;

}  // namespace

KeyStreamMatcher::KeyStreamMatcher(std::vector<KeyBinding> bindings) {
  for (auto& binding : bindings) bindings_.push_back(Binding{binding});
}

std::vector<KeyTransition> KeyStreamMatcher::feed(const input_event& event) {
  std::vector<KeyTransition> out;
  // Autorepeat, value 2, matches neither test below and changes nothing.
  if (event.type != EV_KEY) return out;
  if (event.value == key_pressed) on_press(event.code, out);
  if (event.value == key_released) on_release(event.code, out);
  return out;
}

void KeyStreamMatcher::on_press(std::uint16_t key, std::vector<KeyTransition>& out) {
  // The modifiers held before this key went down.
  std::uint8_t held_modifiers = 0;
  for (const auto other : down_) held_modifiers |= modifier_bit_of(other);
  const bool others_down = !down_.empty();
  if (std::find(down_.begin(), down_.end(), key) == down_.end()) down_.push_back(key);

  for (std::size_t index = 0; index < bindings_.size(); ++index) {
    auto& binding = bindings_[index];
    if (binding.key.lone) {
      if (binding.key.key == key) {
        // A lone modifier pressed while other keys are down is part of a chord.
        if (!binding.held && !others_down) {
          binding.held = true;
          binding.interrupted = false;
          out.push_back({index, KeyState::pressed});
        }
      } else if (binding.held && !binding.interrupted) {
        // Another key turns the hold into a chord; this is reported once per hold.
        binding.interrupted = true;
        out.push_back({index, KeyState::interrupted});
      }
    } else if (binding.key.key == key && !binding.held && held_modifiers == binding.key.modifiers) {
      // Modifiers must match exactly: Control+Shift+D does not trigger a Control+D binding.
      binding.held = true;
      out.push_back({index, KeyState::pressed});
    }
  }
}

void KeyStreamMatcher::on_release(std::uint16_t key, std::vector<KeyTransition>& out) {
  std::erase(down_, key);
  for (std::size_t index = 0; index < bindings_.size(); ++index) {
    auto& binding = bindings_[index];
    // Letting go of a modifier does not end a chord; only its main key does.
    if (binding.key.key != key || !binding.held) continue;
    binding.held = false;
    // An interrupted hold has already been reported as over, so no release follows.
    if (!binding.interrupted) out.push_back({index, KeyState::released});
    binding.interrupted = false;
  }
}

}  // namespace ulo::platform::wayland
