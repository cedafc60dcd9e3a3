/*
 * Bundles selected members of the application state for the modules that use them. The bundles
 * refer back into the state, so they must not outlive it.
 */
#include "startup/service_views.hpp"

#include "startup/app_state.hpp"

namespace ulo::app {

HistoryHandle history_handle(AppState& state) { return {state.history.mutex, state.history.connection}; }

SettingsServices settings_services(AppState& state) { return {state.settings, state.stores, state.events}; }

// Dereferences the hotkey service, which must therefore exist by the time this is called.
ShortcutServices shortcut_services(AppState& state) {
  return {*state.platform.hotkeys, state.registered_shortcuts, state.events, state.dispatcher, state.settings};
}

// The tray pointer is null when the platform has no tray icon.
TrayIcon tray_icon(AppState& state) { return {state.platform.tray.get(), *state.platform.shell}; }

TrayServices tray_services(AppState& state) {
  return {tray_icon(state), state.tray_panel, state.settings, state.platform.pages};
}

BridgeContext bridge_context(AppState& state) { return {state.events, state.runtime, state.paths.bridge_file()}; }

PagesContext pages_context(AppState& state) {
  return {state.platform.pages, *state.platform.shell, state.events, state.runtime};
}

}  // namespace ulo::app
