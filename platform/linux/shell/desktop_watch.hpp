#pragma once
// Desktop (workspace) switches, seen as PropertyNotify of _NET_CURRENT_DESKTOP
// on the root window.

#include <functional>

namespace ulo::platform {

// Main thread only; `changed` runs on the main thread for every switch.
void watch_current_desktop(std::function<void()> changed);

}  // namespace ulo::platform
