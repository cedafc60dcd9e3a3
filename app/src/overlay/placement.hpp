#pragma once
// Where the overlay goes: the monitor it belongs on and its top-left corner
// there, in physical pixels.

#include <optional>

#include "ulo/error.hpp"
#include "ulo/platform/window_shell.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

// The corner for `position` on `monitor` for a window of `size`; none for
// "custom", which keeps wherever the user dragged the panel.
std::optional<platform::Point> overlay_corner(const platform::Rect& monitor, platform::Size size,
                                              OverlayPosition position);

// The monitor under the pointer, else the window's own, else the primary one.
Result<platform::Monitor> overlay_monitor(const platform::WindowShell& shell, std::string_view label);

// Moves the window by `position` (nothing for "custom").
Result<void> position_overlay(platform::WindowShell& shell, std::string_view label, OverlayPosition position);

}  // namespace ulo::app
