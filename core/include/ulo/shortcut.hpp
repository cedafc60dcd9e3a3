#pragma once
// Shortcut texts: modifier names and one W3C UI Events `code` joined by "+",
// modifiers first ("Super+Shift+KeyV"), or a single code ("F18", "AltRight").
// A lone modifier code such as "AltRight" is a complete shortcut.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ulo {

enum Modifier : std::uint8_t {
  modifier_control = 1 << 0,
  modifier_alt = 1 << 1,
  modifier_shift = 1 << 2,
  modifier_super = 1 << 3,
};

struct Shortcut {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string code;            // W3C `code` of the key
  bool operator==(const Shortcut&) const = default;
};

// Parses a shortcut text; the error is a description of the problem.
std::expected<Shortcut, std::string> parse_shortcut(std::string_view text);

// True for a key that types or edits text (a letter, digit, space, Enter,
// punctuation, arrows…) pressed alone or with Shift only: grabbed system-wide
// it could no longer be typed in any application. Lone modifiers, function
// keys and other combinations are not.
bool blocks_typing(const Shortcut& shortcut);

}  // namespace ulo
