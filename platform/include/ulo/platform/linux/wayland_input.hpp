#pragma once
// The Wayland desktop's input (focus, clipboard, synthesised keys) and global
// shortcuts read from keyboard event devices. Each opens what it needs itself
// and runs its own thread; none of them touches GTK.

#include <expected>
#include <memory>
#include <string>

#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

// What the compositor of $WAYLAND_DISPLAY lets us do, for the logs and the
// permissions the pages show.
struct WaylandAbilities {
  bool virtual_keyboard = false;  // paste chord and typing
  bool data_control = false;      // reading and setting the clipboard
  bool toplevels = false;         // the focused application
};

// Fails when the compositor cannot be reached or offers none of the three.
std::expected<std::unique_ptr<DesktopInput>, std::string> make_wayland_input(WaylandAbilities* abilities = nullptr);

// Whether `input` is the one make_wayland_input() made.
bool is_wayland_input(DesktopInput& input);

// Global shortcuts from /dev/input/event* (readable by the `input` group);
// fails when no keyboard device can be read.
std::expected<std::unique_ptr<HotkeyService>, std::string> make_evdev_hotkeys();

// Whether these shortcuts are read from the keyboard event devices (every
// window, whatever the compositor).
bool is_evdev_hotkeys(HotkeyService& hotkeys);

}  // namespace ulo::platform
