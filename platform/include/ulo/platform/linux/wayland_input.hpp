#pragma once
// Global shortcuts read from keyboard event devices: every window, whatever
// the compositor. Opens what it needs itself and runs its own thread.

#include <expected>
#include <memory>
#include <string>

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

// Global shortcuts from /dev/input/event* (readable by the `input` group);
// fails when no keyboard device can be read.
std::expected<std::unique_ptr<HotkeyService>, std::string> make_evdev_hotkeys();

}  // namespace ulo::platform
