#pragma once

#include "commands/router.hpp"
#include "desktop/tray_panel.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"

namespace ulo::app {

class OverlayCtl;

struct SettingsContext {
  SettingsServices settings;
  // A changed shortcut is registered before the record is saved.
  ShortcutServices shortcuts;
  // The "show in the menu bar" setting.
  TrayIcon tray_icon;
  // The overlay follows its position setting.
  OverlayCtl& overlay;
};

// get_settings, update_settings, reset_settings.
void register_settings_commands(CommandRouter& router, SettingsContext context);

}  // namespace ulo::app
