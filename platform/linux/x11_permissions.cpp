/*
 * Asks the X server over a short-lived connection whether it has XTest, to send keys, and XInput
 * 2, to listen to them; without a display the default InputAccess comes back.
 */
#include "ulo/platform/x11_permissions.hpp"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include "ulo/log.hpp"

namespace ulo::platform {

InputAccess probe_input_access() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    log::info("ulo_voice::permissions",
              wayland ? "no X server (Wayland only): global shortcuts and pasting are unavailable"
                      : "no X display: global shortcuts and pasting are unavailable");
    return {};
  }
  InputAccess access;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  access.synthesise_keys = XTestQueryExtension(display, &event_base, &error_base, &major, &minor) == True;
  int opcode = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base)) {
    // XIQueryVersion reads the wanted version from these and overwrites them with the server's, so
    // the numbers XTest left must be replaced first.
    major = 2;
    minor = 0;
    access.listen_keys = XIQueryVersion(display, &major, &minor) == Success && major >= 2;
  }
  XCloseDisplay(display);
  return access;
}

}  // namespace ulo::platform
