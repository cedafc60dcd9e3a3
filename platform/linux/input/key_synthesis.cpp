#include "key_synthesis.hpp"

#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "synthesised_keys.hpp"

namespace ulo::platform::x11 {
namespace {

constexpr auto modifier_wait = std::chrono::milliseconds(1500);

bool modifier_held(Display* display) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  XModifierKeymap* map = XGetModifierMapping(display);
  bool held = false;
  for (int index = 0; index < 8 * map->max_keypermod && !held; ++index) {
    const KeyCode key = map->modifiermap[index];
    held = key != 0 && (keys[key / 8] & (1 << (key % 8))) != 0;
  }
  XFreeModifiermap(map);
  return held;
}

}  // namespace

void wait_for_modifiers_released(Display* display) {
  const auto deadline = std::chrono::steady_clock::now() + modifier_wait;
  while (modifier_held(display) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::expected<void, std::string> send_control_chord(Display* display, KeySym letter, bool shift) {
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift_key = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode letter_key = XKeysymToKeycode(display, letter);
  if (control == 0 || letter_key == 0 || (shift && shift_key == 0)) {
    return std::unexpected(std::string("the keyboard layout has no key for the chord"));
  }
  send_synthesised_key(display, control, true);
  if (shift) send_synthesised_key(display, shift_key, true);
  send_synthesised_key(display, letter_key, true);
  send_synthesised_key(display, letter_key, false);
  if (shift) send_synthesised_key(display, shift_key, false);
  send_synthesised_key(display, control, false);
  XSync(display, False);
  return {};
}

}  // namespace ulo::platform::x11
