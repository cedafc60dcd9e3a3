/*
 * Sends key presses through a virtual keyboard whose keymap is ours, so the codes do not depend on
 * the user's layout. chord() presses fixed keys that each keymap holds; type() uploads a keymap
 * for the symbols it needs, then presses their codes. Both hold mutex_ for the whole sequence,
 * since a keymap or modifier change in the middle would alter the other's keys, and both end with
 * a sync().
 */
#include "virtual_keyboard.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "keymap_text.hpp"
#include "virtual-keyboard-v1-client.h"

namespace ulo::platform::wayland {
namespace {

constexpr std::uint32_t keymap_format_xkb_v1 = 1;
constexpr std::uint32_t key_released = 0;
constexpr std::uint32_t key_pressed = 1;

std::uint32_t now_ms() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Cut to 32 bits as the protocol takes it, so it wraps after about 49.7 days; only differences
  // between times matter.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(Session& session) : session_(session) {
  const auto& globals = session.globals();
  if (globals.virtual_keyboard != nullptr) {
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.virtual_keyboard, globals.seat);
    // A keyboard is complete with its keymap: until then the compositor may
    // give windows no keyboard focus to send keys to.
    (void)load_keymap({});
  }
}

VirtualKeyboard::~VirtualKeyboard() {
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
}

std::expected<void, std::string> VirtualKeyboard::load_keymap(const std::vector<KeySymbol>& keys) {
  const auto text = keymap_text(keys);
  const int fd = memfd_create("ulo-keymap", MFD_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string("memfd_create: ") + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const auto chunk = write(fd, text.data() + written, text.size() - written);
    if (chunk <= 0) {
      close(fd);
      return std::unexpected(std::string("cannot write the keymap: ") + std::strerror(errno));
    }
    written += static_cast<std::size_t>(chunk);
  }
  // The request carries a duplicate of the descriptor.
  zwp_virtual_keyboard_v1_keymap(keyboard_, keymap_format_xkb_v1, fd, static_cast<std::uint32_t>(text.size()));
  close(fd);
  return {};
}

void VirtualKeyboard::key(std::uint32_t code, bool down) {
  // code is the kernel's, without XKB's 8: 47 presses the key the keymap calls <K55>.
  zwp_virtual_keyboard_v1_key(keyboard_, now_ms(), code, down ? key_pressed : key_released);
}

void VirtualKeyboard::modifiers(std::uint32_t mask) { zwp_virtual_keyboard_v1_modifiers(keyboard_, mask, 0, 0, 0); }

std::expected<void, std::string> VirtualKeyboard::chord(std::uint32_t letter_key, bool shift) {
  if (!available()) return std::unexpected(std::string("the compositor offers no virtual keyboard"));
  std::lock_guard lock(mutex_);
  key(control_key, true);
  if (shift) key(shift_key, true);
  // The mask goes out as its own request before the letter: 4 for Control, 4 | 1 = 5 with Shift.
  modifiers(control_mask | (shift ? shift_mask : 0));
  key(letter_key, true);
  key(letter_key, false);
  if (shift) key(shift_key, false);
  key(control_key, false);
  modifiers(0);
  if (!session_.sync()) return std::unexpected(std::string("the Wayland connection is broken"));
  return {};
}

std::expected<void, std::string> VirtualKeyboard::type(const std::vector<xkb_keysym_t>& keys, unsigned delay_ms) {
  if (!available()) return std::unexpected(std::string("the compositor offers no virtual keyboard"));
  std::lock_guard lock(mutex_);
  // One keymap for as many keys as it can hold, then the next.
  for (auto begin = keys.begin(); begin != keys.end();) {
    std::vector<xkb_keysym_t> symbols;
    auto end = begin;
    // Takes keys until a new symbol would not fit; repeats share one key and still pass when the
    // keymap is full. "hello" needs four symbols and is sent as codes 1, 2, 3, 3, 4, while 241
    // distinct symbols need two keymaps.
    for (; end != keys.end(); ++end) {
      if (std::find(symbols.begin(), symbols.end(), *end) != symbols.end()) continue;
      if (symbols.size() == max_symbols_per_keymap) break;
      symbols.push_back(*end);
    }
    std::vector<KeySymbol> keymap;
    for (std::size_t index = 0; index < symbols.size(); ++index) keymap.emplace_back(symbol_key(index), symbols[index]);
    // Codes start again from 1 in each keymap, so it must go out before its keys. On failure the
    // keys of earlier keymaps have already been sent.
    if (auto loaded = load_keymap(keymap); !loaded) return loaded;
    for (; begin != end; ++begin) {
      const auto slot = std::find(symbols.begin(), symbols.end(), *begin) - symbols.begin();
      const auto code = symbol_key(static_cast<std::size_t>(slot));
      key(code, true);
      key(code, false);
      session_.flush();
      // The lock is held through the pause, so a chord waits for the whole text.
      if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
  }
  if (!session_.sync()) return std::unexpected(std::string("the Wayland connection is broken"));
  return {};
}

}  // namespace ulo::platform::wayland
