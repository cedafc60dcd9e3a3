#include "startup/setup_hook.hpp"

#include "desktop/tray_panel.hpp"
#include "services/whisper_hydration.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"
#include "state/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::startup";

void start_hotkey_dispatcher(AppState& state) {
  // The dictation and command sessions act on these events once they exist;
  // until then the loop only records what it received.
  state.dispatcher.install(std::make_shared<HotkeyDispatcher>([](HotkeyEvent event) {
    log::debug("ulo_voice::hotkeys", "hotkey event received", {{"event", name_of(event)}});
  }));
  if (auto registered = register_shortcuts_from_settings(state); !registered) {
    log::error(target, "failed to register recording shortcut", {{"error", registered.error().message()}});
  }
}

// The settings window when a recogniser is loaded, else onboarding.
void show_first_window(AppState& state) {
  const std::string_view label = first_window(state.recogniser);
  auto& shell = *state.platform.shell;
  if (!shell.has_window(label)) return;
  (void)shell.show_window(label);
  (void)shell.focus_window(label);
}

}  // namespace

void run_setup_hook(AppState& state) {
  hydrate_settings(state);
  hydrate_recogniser(state.paths.models_dir(), state.recogniser);
  start_hotkey_dispatcher(state);
  show_first_window(state);
  create_tray(state);
  log::info(target, "ulo-voice ready");
}

}  // namespace ulo::app
