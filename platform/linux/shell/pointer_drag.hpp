#pragma once
// Moving a window the window manager does not manage (override redirect)
// under the pointer: the window manager ignores move requests for it, so the
// shell moves it itself.

#include <gtk/gtk.h>

namespace ulo::platform {

// From now until the first button is released, `window` follows the pointer,
// keeping the offset it has from the pointer now. Does nothing when the button
// is already up or the window is already following it.
void follow_pointer_until_release(GtkWidget* window);

}  // namespace ulo::platform
