/*
 * Runs the ordered steps that bring a constructed AppState into use, from stored settings to the
 * overlay. The steps share that state, and later ones read what earlier ones put there, so the
 * order matters. A failed shortcut registration is logged and the sequence goes on.
 */
#include "startup/setup_hook.hpp"

#include "desktop/tray_panel.hpp"
#include "services/model_download.hpp"
#include "services/whisper_hydration.hpp"
#include "shortcuts/hotkey_actions.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"
#include "startup/app_state.hpp"
#include "startup/service_views.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

void start_hotkey_dispatcher(AppState& state) {
  auto actions = std::make_shared<HotkeyActions>(state.dictation, state.command_session,
                                                 [&state] { return state.settings.get(); }, state.events);
  state.dispatcher.install(
      std::make_shared<HotkeyDispatcher>([actions](HotkeyEvent event) { actions->handle(event); }));
  // Comes after the dispatcher is installed, so a shortcut pressed straight away already has a
  // handler.
  if (auto registered = register_shortcuts_from_settings(shortcut_services(state)); !registered) {
    log::error(log_targets::startup, "failed to register recording shortcut",
               {{"error", registered.error().message()}});
  }
}

// The settings window when dictation can recognise, else onboarding.
void show_first_window(AppState& state) {
  const std::string_view label = first_window(state.recogniser, state.settings.get().recognizer);
  auto& shell = *state.platform.shell;
  // A shell without this window shows nothing, and set-up continues.
  if (!shell.has_window(label)) return;
  (void)shell.show_window(label);
  (void)shell.focus_window(label);
}

}  // namespace

void run_setup_hook(AppState& state) {
  hydrate_settings(state.stores, state.settings);
  // Copied after hydration: until then the slot holds the default settings, and the recogniser
  // would be chosen from those.
  const auto settings = state.settings.get();
  hydrate_recogniser(state.paths.models_dir(), state.recogniser, settings.selected_model,
                     recognition_backend(settings));
  start_hotkey_dispatcher(state);
  show_first_window(state);
  create_tray(tray_services(state));
  state.overlay.warm_overlay();
  state.overlay.follow_desktop_changes();
  log::info(log_targets::startup, "ulo-voice ready");
}

}  // namespace ulo::app
