/*
 * Runs the tray icon's menu and the panel that opens near it. create_tray connects the menu
 * entries and the loss of focus to TrayPanel, which shows, places and hides the panel window. The
 * mutex guards the visibility checks together with last_hide_, the time that lets toggle recognise
 * a click that has just closed the panel. The callbacks refer to objects in AppState, which must
 * outlive the tray.
 */
#include "desktop/tray_panel.hpp"

#include "desktop/tray_panel_placement.hpp"
#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view panel = "tray-panel";
constexpr auto reopen_guard = std::chrono::milliseconds(250);

}  // namespace

void TrayPanel::open_settings() {
  if (shell_.has_window(panel)) {
    // The lock covers only the hiding and is released before the settings window is shown. The
    // time is recorded even if the panel was not visible.
    std::lock_guard lock(mutex_);
    hide(Clock::now());
  }
  if (!shell_.has_window("settings")) return;
  (void)shell_.show_window("settings");
  (void)shell_.focus_window("settings");
}

// The caller must hold mutex_. It is not recursive, so locking it here as well would deadlock.
void TrayPanel::hide(Clock::time_point now) {
  (void)shell_.hide_window(panel);
  last_hide_ = now;
}

void TrayPanel::clicked_elsewhere(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (shell_.has_window(panel) && shell_.is_visible(panel)) hide(now);
}

void TrayPanel::toggle(std::optional<platform::Rect> icon, Clock::time_point now) {
  if (!shell_.has_window(panel)) return;
  std::lock_guard lock(mutex_);
  if (shell_.is_visible(panel)) return hide(now);
  // A click on the tray can first take the focus from the panel and so hide it. If that happened
  // 100 ms ago, this click is ignored; after 250 ms or more it opens the panel.
  if (last_hide_ && now - *last_hide_ < reopen_guard) return;
  const auto position = placement(icon);
  (void)shell_.set_window_position(panel, position);
  (void)shell_.show_window(panel);
  (void)shell_.order_front(panel);
  (void)shell_.focus_window(panel);
  log::debug("ulo_voice::tray", "panneau tray ouvert", {{"x", position.x}, {"y", position.y}});
}

// Uses the first monitor listed. Without a reported icon the tray corner stands in for it, and
// without a monitor either, an empty rectangle at the origin.
platform::Point TrayPanel::placement(std::optional<platform::Rect> icon) const {
  const auto size = shell_.window_outer_size(panel);
  const auto monitors = shell_.monitors();
  const auto monitor = monitors && !monitors->empty() ? std::optional(monitors->front()) : std::nullopt;
  const double scale = monitor ? monitor->scale : 1.0;
  if (!icon && monitor) icon = tray_corner(*monitor);
  if (!icon) icon = platform::Rect{};
  TrayPanelGeometry geometry{*icon, size ? std::optional(size->width) : std::nullopt, scale,
                             monitor ? std::optional(monitor->frame) : std::nullopt};
  const auto position = tray_panel_position(geometry);
  // Testing for overflow at the bottom needs both the monitor and the panel's real height.
  if (!monitor || !size) return position;
  return keep_above_bottom_panel(position, *icon, size->height, *monitor, scale);
}

void create_tray(AppState& state) {
  if (!state.platform.tray) return;
  auto& shell = *state.platform.shell;
  auto& tray = state.tray_panel;
  state.platform.tray->set_visible(state.settings.read([](const VoiceSettings& s) { return s.show_in_menu_bar; }));
  auto created = state.platform.tray->create({.open = [&tray] { tray.open_settings(); },
                                              .show_panel = [&tray] { tray.toggle(std::nullopt); },
                                              .quit = [&shell] { shell.quit(); }});
  // After a failure the focus handler is not connected either, as there is no icon to open the
  // panel from.
  if (!created) {
    log::error("ulo_voice::startup", "failed to create menu-bar tray icon", {{"error", created.error()}});
    return;
  }
  if (state.platform.pages != nullptr) {
    state.platform.pages->on_focus_lost([&tray](const std::string& label) {
      if (label == panel) tray.clicked_elsewhere();
    });
  }
}

}  // namespace ulo::app

namespace ulo::app {

void show_tray_icon(AppState& state, bool visible) {
  if (!state.platform.tray) return;
  // The change is handed to the shell's main thread instead of being made on the caller's.
  state.platform.shell->run_on_main([&tray = *state.platform.tray, visible] { tray.set_visible(visible); });
}

}  // namespace ulo::app
