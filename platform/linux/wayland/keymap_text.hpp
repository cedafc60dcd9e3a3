#pragma once
// The keymap a virtual keyboard uploads before it sends keys: Control and
// Shift where a real keyboard has them, then one key for each symbol to send
// (accented capitals, emoji...), so that any text can be typed whatever the
// user's layout.

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ulo::platform::wayland {

// Kernel key codes of the keys every keymap holds, as on a real keyboard:
// toolkits may match a shortcut by key code through whichever of our keymaps
// they hold when they handle the key, so these never move.
constexpr std::uint32_t control_key = KEY_LEFTCTRL;
constexpr std::uint32_t shift_key = KEY_LEFTSHIFT;
constexpr std::uint32_t copy_key = KEY_C;
constexpr std::uint32_t paste_key = KEY_V;
// The modifier masks these keys set (XKB's Control and Shift).
constexpr std::uint32_t control_mask = 1u << 2;
constexpr std::uint32_t shift_mask = 1u << 0;
// Keys one keymap holds: X clients (through XWayland) take key codes up to 255.
constexpr std::size_t max_symbols_per_keymap = 240;

// A key code and the one symbol the keymap puts on it.
using KeySymbol = std::pair<std::uint32_t, xkb_keysym_t>;

// The keymap in XKB's text format (nul-terminated as the protocol wants it):
// the fixed keys and these.
std::string keymap_text(const std::vector<KeySymbol>& keys);

// The key code of the index-th symbol of a typed text (never a fixed key's).
std::uint32_t symbol_key(std::size_t index);

// The key symbol that types this code point (Return for a line feed).
xkb_keysym_t keysym_for(char32_t code_point);

// The keys that type a text: text only, as on X11. Line breaks and tabs
// stay keys in text areas and become spaces in a terminal (where a Return
// runs the line); every other control character is left out.
struct TypedKeys {
  std::vector<xkb_keysym_t> keys;
  std::size_t dropped = 0;  // control characters left out or turned into spaces
};
TypedKeys typed_keys(const std::vector<char32_t>& text, bool terminal);

}  // namespace ulo::platform::wayland
