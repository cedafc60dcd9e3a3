#pragma once

namespace ulo::app {

struct AppState;

// Brings the application to its ready state on the main thread: settings,
// shortcuts, first window, tray, then "ulo-voice ready".
void run_setup_hook(AppState& state);

}  // namespace ulo::app
