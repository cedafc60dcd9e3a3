#pragma once
// The tray's behaviour: its menu entries, the today panel shown under the
// tray's corner and hidden by a click elsewhere, with a 250 ms guard so the
// click that hid the panel does not open it again at once.

#include <chrono>
#include <mutex>
#include <optional>

#include "ulo/platform/page_host.hpp"
#include "ulo/platform/tray.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

class SettingsSlot;

class TrayPanel {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TrayPanel(platform::WindowShell& shell) : shell_(shell) {}

  // "Ouvrir Aurelo": hides the panel, shows and focuses the settings window.
  void open_settings();
  // A click on the tray: hides the panel when it is shown, else opens it
  // under the icon (`icon` in physical pixels), unless it was hidden less
  // than 250 ms ago.
  void toggle(std::optional<platform::Rect> icon, Clock::time_point now = Clock::now());
  // A click in another window.
  void clicked_elsewhere(Clock::time_point now = Clock::now());

 private:
  void hide(Clock::time_point now);
  platform::Point placement(std::optional<platform::Rect> icon) const;

  platform::WindowShell& shell_;
  std::mutex mutex_;
  std::optional<Clock::time_point> last_hide_;
};

// The tray icon (none without a desktop) and the shell whose loop it lives on.
struct TrayIcon {
  platform::Tray* tray;
  platform::WindowShell& shell;
};

// What the tray works with: its icon, its panel, the setting that shows it,
// and the web views that tell when the panel loses the focus (none without a
// desktop).
struct TrayServices {
  TrayIcon icon;
  TrayPanel& panel;
  SettingsSlot& settings;
  platform::PageHost* pages;
};

// Creates the tray icon and its menu, and hides the panel when another window
// takes the focus. Errors are logged; the application runs on without a tray.
void create_tray(const TrayServices& services);

// Shows or hides the tray icon at once (the "show in the menu bar" setting).
void show_tray_icon(const TrayIcon& icon, bool visible);

}  // namespace ulo::app
