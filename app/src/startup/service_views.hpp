#pragma once
// The narrow services start-up hands out, each a view of the application
// state: what a lower module or a command group works with instead of the
// whole state.

#include "bridge/page_bridge.hpp"
#include "bridge/page_messages.hpp"
#include "desktop/tray_panel.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"
#include "store/history_handle.hpp"

namespace ulo::app {

struct AppState;

HistoryHandle history_handle(AppState& state);
SettingsServices settings_services(AppState& state);
ShortcutServices shortcut_services(AppState& state);
TrayIcon tray_icon(AppState& state);
TrayServices tray_services(AppState& state);
BridgeContext bridge_context(AppState& state);
PagesContext pages_context(AppState& state);

}  // namespace ulo::app
