#pragma once
// Keys sent through the compositor's virtual-keyboard protocol (wlroots
// desktops): the paste and copy chords and typed text, each with a keymap of
// its own so that accents and capitals arrive intact on any layout.

#include <xkbcommon/xkbcommon.h>

#include <expected>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session.hpp"

struct zwp_virtual_keyboard_v1;

namespace ulo::platform::wayland {

class VirtualKeyboard {
 public:
  // Unavailable (every call fails) when the compositor offers no virtual keyboard.
  explicit VirtualKeyboard(Session& session);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  bool available() const { return keyboard_ != nullptr; }
  // Control + the key `key` (copy_key or paste_key: every keymap of ours has
  // them), with Shift too when `shift`.
  std::expected<void, std::string> chord(std::uint32_t key, bool shift);
  // Each key symbol as a key press and release, `delay_ms` apart.
  std::expected<void, std::string> type(const std::vector<xkb_keysym_t>& keys, unsigned delay_ms);

 private:
  std::expected<void, std::string> load_keymap(const std::vector<std::pair<std::uint32_t, xkb_keysym_t>>& keys);
  void key(std::uint32_t code, bool down);
  void modifiers(std::uint32_t mask);

  Session& session_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  std::mutex mutex_;  // one key sequence at a time
};

}  // namespace ulo::platform::wayland
