#pragma once
// Synthesised key chords through XTest (paste and copy).

#include <X11/Xlib.h>

#include <expected>
#include <string>

namespace ulo::platform::x11 {

// Waits (bounded) until the user holds no modifier key, so that the chord is
// not read as, e.g., Ctrl+Alt+V while the shortcut's Alt is still down.
void wait_for_modifiers_released(Display* display);

// Control + `letter` (a keysym such as XK_v), with Shift when `shift`;
// modifiers still held are released for the chord and pressed again after.
std::expected<void, std::string> send_control_chord(Display* display, KeySym letter, bool shift);

}  // namespace ulo::platform::x11
