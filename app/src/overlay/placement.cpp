#include "overlay/placement.hpp"

#include <algorithm>

#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

constexpr int edge_margin = 24;
constexpr int vertical_margin = 80;

template <typename T>
Result<T> window_error(std::expected<T, std::string> outcome) {
  if (!outcome) return fail(ErrorKind::window, std::move(outcome.error()));
  return std::move(*outcome);
}

Result<void> window_error(std::expected<void, std::string> outcome) {
  if (!outcome) return fail(ErrorKind::window, std::move(outcome.error()));
  return {};
}

std::string_view position_name(OverlayPosition position) {
  switch (position) {
    case OverlayPosition::bottom_center: return "bottom-center";
    case OverlayPosition::bottom_right: return "bottom-right";
    case OverlayPosition::top_center: return "top-center";
    case OverlayPosition::notch: return "notch";
    case OverlayPosition::custom: return "custom";
  }
  return "notch";
}

}  // namespace

std::optional<platform::Point> overlay_corner(const platform::Rect& monitor, platform::Size size,
                                              OverlayPosition position) {
  if (position == OverlayPosition::custom) return std::nullopt;
  const int mw = std::max(monitor.width, 0);
  const int mh = std::max(monitor.height, 0);
  const int ww = std::max(size.width, 0);
  const int wh = std::max(size.height, 0);
  const int x = position == OverlayPosition::bottom_right ? monitor.x + (mw - ww) - edge_margin
                                                          : monitor.x + (mw - ww) / 2;
  switch (position) {
    case OverlayPosition::bottom_center:
    case OverlayPosition::bottom_right: return platform::Point{x, monitor.y + mh - wh - vertical_margin};
    case OverlayPosition::top_center: return platform::Point{x, monitor.y + vertical_margin};
    default: return platform::Point{x, monitor.y};
  }
}

Result<platform::Monitor> overlay_monitor(const platform::WindowShell& shell, std::string_view label) {
  auto pointer = window_error(shell.pointer_position());
  if (!pointer) return std::unexpected(pointer.error());
  auto monitors = window_error(shell.monitors());
  if (!monitors) return std::unexpected(monitors.error());
  if (*pointer) {
    const auto under = std::ranges::find_if(*monitors, [&](const auto& m) { return m.frame.contains(**pointer); });
    if (under != monitors->end()) return *under;
  }
  auto own = window_error(shell.window_monitor(label));
  if (!own) return std::unexpected(own.error());
  if (*own) return **own;
  if (!monitors->empty()) return monitors->front();
  return fail(ErrorKind::window, "no monitor available");
}

Result<void> position_overlay(platform::WindowShell& shell, std::string_view label, OverlayPosition position) {
  if (position == OverlayPosition::custom) return {};
  auto monitor = overlay_monitor(shell, label);
  if (!monitor) return std::unexpected(monitor.error());
  auto size = window_error(shell.window_outer_size(label));
  if (!size) return std::unexpected(size.error());
  const auto corner = overlay_corner(monitor->frame, *size, position);
  if (auto moved = window_error(shell.set_window_position(label, *corner)); !moved) return moved;
  log::debug(log_targets::overlay, "overlay positioned",
             {{"x", corner->x}, {"y", corner->y}, {"position", position_name(position)}});
  return {};
}

}  // namespace ulo::app
