#pragma once
// What the X server lets the application do with other applications' input.

namespace ulo::platform {

struct InputAccess {
  bool synthesise_keys = false;  // XTEST: pasting and typing into other windows
  bool listen_keys = false;      // XInput 2.0 or later: global shortcuts
};

// Asks the X server of DISPLAY; without one (no DISPLAY, Wayland only), both
// are false and the reason is logged.
InputAccess probe_input_access();

}  // namespace ulo::platform
