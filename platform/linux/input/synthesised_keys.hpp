#pragma once
// Key events this process synthesises (paste and copy chords, typed text)
// come back to the hotkey service like any other key; each one is noted here
// before it is sent so that the service can recognise and skip it.

#include <X11/Xlib.h>

namespace ulo::platform::x11 {

// Sends one key event through XTest after noting it.
void send_synthesised_key(Display* display, KeyCode key, bool press);

// True (and forgets the note) when a key event seen now is one we sent.
bool take_synthesised_key(KeyCode key, bool press);

}  // namespace ulo::platform::x11
