#pragma once
// The X11 desktop's global shortcuts and input (focus, clipboard, synthesised
// keys). Each service opens its own connection to the X server and runs its
// own thread; none of them touches GTK. An empty display name means $DISPLAY.

#include <expected>
#include <memory>
#include <string>

#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/hotkey_service.hpp"
#include "ulo/platform/linux/key_sender.hpp"

namespace ulo::platform {

std::expected<std::unique_ptr<HotkeyService>, std::string> make_x11_hotkeys(const std::string& display_name = {});
std::expected<std::unique_ptr<DesktopInput>, std::string> make_x11_input(const std::string& display_name = {});

// The same input whose paste and copy chords go through `keys` while it is
// ready (XTest otherwise, and when it fails).
std::expected<std::unique_ptr<DesktopInput>, std::string> make_x11_input(const std::string& display_name,
                                                                        std::shared_ptr<KeySender> keys);

}  // namespace ulo::platform
