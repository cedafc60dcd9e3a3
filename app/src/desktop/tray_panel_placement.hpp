#pragma once
// Where the tray panel opens: centred under the tray icon, kept 8 points
// inside its monitor, 4 points below the icon.

#include <optional>

#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

struct TrayPanelGeometry {
  platform::Rect icon;                     // physical pixels
  std::optional<int> panel_width;          // physical pixels, when known
  double scale = 1.0;                      // the panel's scale factor
  std::optional<platform::Rect> monitor;   // the panel's monitor, when known
};

platform::Point tray_panel_position(const TrayPanelGeometry& geometry);

// Tray hosts that report no icon position (StatusNotifier hosts) keep their
// icons in the top panel's right-hand corner: an icon-sized area there, or at
// the bottom right when the desktop's panel is at the bottom.
platform::Rect tray_corner(const platform::Monitor& monitor);

// For a panel at the bottom of the screen, the panel opens above the icon
// instead of running off the monitor.
platform::Point keep_above_bottom_panel(platform::Point position, const platform::Rect& icon, int panel_height,
                                        const platform::Monitor& monitor, double scale);

}  // namespace ulo::app
