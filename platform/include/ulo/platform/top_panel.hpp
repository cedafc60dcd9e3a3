#pragma once
// The overlay's metrics on desktops without a camera notch: a 200-pixel wide
// panel as tall as the desktop's top bar (24 when the monitor has none).

#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

inline NotchMetrics top_panel_metrics(const Monitor& monitor) {
  const int top_bar = monitor.work_area.y - monitor.frame.y;
  return {.width = 200, .height = top_bar > 0 ? top_bar : 24, .has_notch = false};
}

}  // namespace ulo::platform
