#include "key_synthesis.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "synthesised_keys.hpp"

namespace ulo::platform::x11 {
namespace {

constexpr auto modifier_wait = std::chrono::milliseconds(1500);

// The modifier keys down now (each key once, in the server's order).
std::vector<KeyCode> held_modifiers(Display* display) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  XModifierKeymap* map = XGetModifierMapping(display);
  std::vector<KeyCode> held;
  for (int index = 0; index < 8 * map->max_keypermod; ++index) {
    const KeyCode key = map->modifiermap[index];
    const bool down = key != 0 && (keys[key / 8] & (1 << (key % 8))) != 0;
    if (down && std::ranges::find(held, key) == held.end()) held.push_back(key);
  }
  XFreeModifiermap(map);
  return held;
}

}  // namespace

void wait_for_modifiers_released(Display* display) {
  const auto deadline = std::chrono::steady_clock::now() + modifier_wait;
  while (!held_modifiers(display).empty() && std::chrono::steady_clock::now() < deadline) {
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
  // A modifier the user still holds (the command shortcut's Alt while its
  // selection is copied) would make another chord of it: it is lifted for the
  // chord and put back down, as the user's hand still holds it.
  const auto lifted = held_modifiers(display);
  for (const KeyCode key : lifted) send_synthesised_key(display, key, false);
  send_synthesised_key(display, control, true);
  if (shift) send_synthesised_key(display, shift_key, true);
  send_synthesised_key(display, letter_key, true);
  send_synthesised_key(display, letter_key, false);
  if (shift) send_synthesised_key(display, shift_key, false);
  send_synthesised_key(display, control, false);
  for (const KeyCode key : lifted) send_synthesised_key(display, key, true);
  XSync(display, False);
  return {};
}

}  // namespace ulo::platform::x11
