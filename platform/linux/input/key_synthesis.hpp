#pragma once
// Synthesised keyboard input through XTest: the paste and copy chords, and
// typing any Unicode text by lending spare keycodes the characters' keysyms
// (so capitals, accents and emoji come out right on any layout).

#include <X11/Xlib.h>

#include <expected>
#include <string>
#include <string_view>

namespace ulo::platform::x11 {

// Waits (bounded) until the user holds no modifier key, so that the chord is
// not read as, e.g., Ctrl+Alt+V while the shortcut's Alt is still down.
void wait_for_modifiers_released(Display* display);

// Control + `letter` (a keysym such as XK_v), with Shift when `shift`.
std::expected<void, std::string> send_control_chord(Display* display, KeySym letter, bool shift);

std::expected<void, std::string> type_unicode(Display* display, std::string_view text, unsigned delay_ms);

}  // namespace ulo::platform::x11
