#pragma once
// Global shortcuts read from keyboard event devices: the stream of
// `input_event` records of every keyboard, turned into presses and releases
// of the registered shortcuts. No device is needed to drive it.

#include <linux/input.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform::wayland {

struct KeyBinding {
  std::uint16_t key = 0;        // kernel key code
  std::uint8_t modifiers = 0;   // ulo::Modifier bits held with it
  // A modifier key on its own (the right Alt): pressed and released alone,
  // interrupted when another key goes down while it is held (AltGr typing).
  bool lone = false;
};

struct KeyTransition {
  std::size_t binding;  // index into the bindings
  KeyState state;
  bool operator==(const KeyTransition&) const = default;
};

class KeyStreamMatcher {
 public:
  explicit KeyStreamMatcher(std::vector<KeyBinding> bindings);

  // One record read from a device; what it does to the bindings. Key
  // repeats and records other than keys change nothing.
  std::vector<KeyTransition> feed(const input_event& event);

 private:
  struct Binding {
    KeyBinding key;
    bool held = false;
    bool interrupted = false;
  };
  void on_press(std::uint16_t key, std::vector<KeyTransition>& out);
  void on_release(std::uint16_t key, std::vector<KeyTransition>& out);

  std::vector<Binding> bindings_;
  std::vector<std::uint16_t> down_;  // keys held now, in the order they went down
};

}  // namespace ulo::platform::wayland
