#include "key_synthesis.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "synthesised_keys.hpp"
#include "utf8_text.hpp"

namespace ulo::platform::x11 {
namespace {

constexpr auto modifier_wait = std::chrono::milliseconds(1500);
// Programs re-read the keyboard mapping when they handle a key event; before
// lending the spare keys new characters, give them time to handle the last ones.
constexpr auto remap_settle = std::chrono::milliseconds(100);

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

KeySym keysym_for(char32_t point) {
  if (point == U'\n') return XK_Return;
  if (point == U'\t') return XK_Tab;
  // Latin-1 characters have their own keysyms; every other character has the
  // Unicode keysym range.
  if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF)) return point;
  return 0x01000000 | point;
}

void tap(Display* display, KeyCode key) {
  send_synthesised_key(display, key, true);
  send_synthesised_key(display, key, false);
  XFlush(display);
}

class SpareKeys {
 public:
  explicit SpareKeys(Display* display) : display_(display) {
    XDisplayKeycodes(display, &min_, &max_);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_), max_ - min_ + 1, &per_key_);
    for (int key = min_; key <= max_; ++key) {
      const KeySym* syms = map + (key - min_) * per_key_;
      if (std::all_of(syms, syms + per_key_, [](KeySym sym) { return sym == NoSymbol; })) {
        free_.push_back(static_cast<KeyCode>(key));
      }
    }
    XFree(map);
  }

  std::size_t count() const { return free_.size(); }

  // Lends the spare keys these keysyms (one each, at every shift level).
  void lend(const std::vector<KeySym>& keysyms) {
    for (std::size_t index = 0; index < keysyms.size(); ++index) set(free_[index], keysyms[index]);
    XSync(display_, False);
  }

  void give_back(std::size_t used) {
    for (std::size_t index = 0; index < used; ++index) set(free_[index], NoSymbol);
    XSync(display_, False);
  }

  KeyCode key(std::size_t index) const { return free_[index]; }

 private:
  void set(KeyCode key, KeySym sym) {
    std::vector<KeySym> syms(static_cast<std::size_t>(per_key_), NoSymbol);
    std::fill_n(syms.begin(), std::min(per_key_, 2), sym);
    XChangeKeyboardMapping(display_, key, per_key_, syms.data(), 1);
  }

  Display* display_;
  int min_ = 0, max_ = 0, per_key_ = 0;
  std::vector<KeyCode> free_;
};

// Splits the text into runs that need at most `capacity` distinct keysyms.
std::vector<std::vector<KeySym>> runs_of(const std::vector<char32_t>& points, std::size_t capacity) {
  std::vector<std::vector<KeySym>> runs(1);
  std::vector<KeySym> distinct;
  for (const auto point : points) {
    const KeySym sym = keysym_for(point);
    if (std::ranges::find(distinct, sym) == distinct.end()) {
      if (distinct.size() == capacity) {
        runs.emplace_back();
        distinct.clear();
      }
      distinct.push_back(sym);
    }
    runs.back().push_back(sym);
  }
  return runs;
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
  tap(display, letter_key);
  if (shift) send_synthesised_key(display, shift_key, false);
  send_synthesised_key(display, control, false);
  XSync(display, False);
  return {};
}

std::expected<void, std::string> type_unicode(Display* display, std::string_view text, unsigned delay_ms) {
  const auto points = decode_utf8(text);
  if (!points) return std::unexpected(std::string("the text is not valid UTF-8"));
  SpareKeys spare(display);
  if (spare.count() == 0) return std::unexpected(std::string("the keyboard mapping has no free keycode"));
  for (const auto& run : runs_of(*points, spare.count())) {
    std::vector<KeySym> distinct;
    for (const auto sym : run) {
      if (std::ranges::find(distinct, sym) == distinct.end()) distinct.push_back(sym);
    }
    spare.lend(distinct);
    for (const auto sym : run) {
      const auto index = static_cast<std::size_t>(std::ranges::find(distinct, sym) - distinct.begin());
      tap(display, spare.key(index));
      if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    XSync(display, False);
    std::this_thread::sleep_for(remap_settle);
    spare.give_back(distinct.size());
  }
  return {};
}

}  // namespace ulo::platform::x11
