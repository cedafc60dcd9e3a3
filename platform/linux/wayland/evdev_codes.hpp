#pragma once
// W3C `code` names are physical key positions, and so are the kernel's key
// codes: a shortcut's key maps to one event code whatever the layout.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ulo::platform::wayland {

// The kernel key code (KEY_*) of the key at position `code`.
std::optional<std::uint16_t> evdev_code_for(std::string_view code);

// Control, Alt, Shift or Super (left or right) as a ulo::Modifier bit; 0 for
// any other key.
std::uint8_t modifier_bit_of(std::uint16_t key);

}  // namespace ulo::platform::wayland
