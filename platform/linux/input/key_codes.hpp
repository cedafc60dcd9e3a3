#pragma once
// W3C `code` names are physical key positions; the X server's keyboard
// description (XKB) names the same positions, so a shortcut's key is found
// by name whatever the layout (AZERTY's KeyQ is the key labelled A).

#include <X11/Xlib.h>

#include <expected>
#include <string>
#include <string_view>

namespace ulo::platform::x11 {

// The X keycode of the key at position `code` on the current keyboard.
std::expected<KeyCode, std::string> keycode_for(Display* display, std::string_view code);

// Whether `code` is a modifier key (a complete shortcut by itself).
bool is_modifier_code(std::string_view code);

}  // namespace ulo::platform::x11
