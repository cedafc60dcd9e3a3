/*
 * Computes the tray panel's position in physical pixels, without touching any window. tray_corner
 * supplies an icon area when none is reported, tray_panel_position centres the panel below it, and
 * keep_above_bottom_panel corrects the result if it would run off the bottom. Margins and gaps are
 * in points and are multiplied by the scale.
 */
#include "desktop/tray_panel_placement.hpp"

#include <algorithm>
#include <cmath>

namespace ulo::app {
namespace {

constexpr double default_panel_width = 300;
constexpr double margin = 8;
constexpr double gap = 4;
constexpr int icon_points = 24;

}  // namespace

platform::Point tray_panel_position(const TrayPanelGeometry& geometry) {
  const double s = geometry.scale;
  // A known width is already in physical pixels; only the default has to be scaled.
  const double width = geometry.panel_width ? *geometry.panel_width : default_panel_width * s;
  double x = geometry.icon.x + geometry.icon.width / 2.0 - width / 2.0;
  if (geometry.monitor) {
    const double low = geometry.monitor->x + margin * s;
    // At scale 1, an icon at x 1896, 24 wide, on a 1920-wide monitor centres a 300-wide panel at
    // 1758; the limit 1920 - 300 - 8 moves it to 1612.
    const double high = geometry.monitor->x + geometry.monitor->width - width - margin * s;
    // A monitor narrower than the panel and its margins: the left margin wins.
    x = std::max(low, std::min(x, high));
  }
  const double y = geometry.icon.y + geometry.icon.height + gap * s;
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

platform::Rect tray_corner(const platform::Monitor& monitor) {
  const auto& frame = monitor.frame;
  const auto& work = monitor.work_area;
  const int size = static_cast<int>(std::lround(icon_points * monitor.scale));
  const int top_bar = work.y - frame.y;
  const int bottom_bar = (frame.y + frame.height) - (work.y + work.height);
  // A top bar wins when both exist. With a 1080-high frame and a work area from 0 to 1040,
  // bottom_bar is 40 and the area starts at y 1040.
  if (top_bar <= 0 && bottom_bar > 0) {
    return {frame.x + frame.width - size, frame.y + frame.height - bottom_bar, size, bottom_bar};
  }
  return {frame.x + frame.width - size, frame.y, size, top_bar > 0 ? top_bar : size};
}

platform::Point keep_above_bottom_panel(platform::Point position, const platform::Rect& icon, int panel_height,
                                        const platform::Monitor& monitor, double scale) {
  const int bottom = monitor.frame.y + monitor.frame.height;
  // An exact fit stays. With that icon at y 1040 and a 400-high panel, position.y is 1084, so the
  // panel moves to 1040 - 400 - 4 = 636.
  if (position.y + panel_height <= bottom) return position;
  return {position.x, static_cast<int>(std::lround(icon.y - panel_height - gap * scale))};
}

}  // namespace ulo::app
