/*
 * Fills one router with the application's commands, group by group. The groups get selected
 * members of the application state, or small service bundles built from it, rather than the state
 * as a whole. The state must outlive the router, because the table keeps ways back into it, such
 * as the callback that retries a kept dictation.
 */
#include "startup/command_wiring.hpp"

#include "commands/audio.hpp"
#include "commands/auth.hpp"
#include "commands/cleanup.hpp"
#include "commands/command.hpp"
#include "commands/desktop_shortcuts.hpp"
#include "commands/history.hpp"
#include "commands/llm.hpp"
#include "commands/login_item.hpp"
#include "commands/model.hpp"
#include "commands/permissions.hpp"
#include "commands/privacy.hpp"
#include "commands/recognition.hpp"
#include "commands/session_guidance.hpp"
#include "commands/settings.hpp"
#include "commands/shortcuts.hpp"
#include "commands/toggle.hpp"
#include "commands/transcription.hpp"
#include "commands/tray.hpp"
#include "commands/window.hpp"
#include "startup/service_views.hpp"
#include "startup/app_state.hpp"

namespace ulo::app {

CommandRouter build_command_table(AppState& state) {
  auto& platform = state.platform;
  // The shell is dereferenced right away, so it must have been chosen before the table is built.
  auto& shell = *platform.shell;
  CommandRouter router;
  // Touches no state, so an answer shows that the router itself is being reached.
  router.add("ping", {}, [](const Args&) -> Result<Json> { return Json("pong"); });
  register_settings_commands(router,
                             {settings_services(state), shortcut_services(state), tray_icon(state), state.overlay});
  register_history_commands(router, {history_handle(state), settings_services(state)});
  register_privacy_commands(router, {state.stores});
  register_auth_commands(router, {platform.secrets});
  register_audio_commands(router, {platform.audio});
  // The token comes from the stop source that stop_sessions() triggers first, which tells a long
  // transfer to end when the application quits.
  register_model_commands(router, {state.paths, settings_services(state), state.recogniser, state.model_speed,
                                   state.runtime, state.quitting.get_token()});
  register_cleanup_commands(router, {platform.secrets});
  register_llm_commands(router, {state.settings, platform.secrets});
  register_shortcut_commands(router, {shortcut_services(state), platform.grants});
  register_transcription_commands(router, {state.dictation, state.command_session});
  register_command_mode_commands(router, {state.command_session});
  register_window_commands(router,
                           {shell, state.overlay, state.dictation, state.command_session, shortcut_services(state)});
  register_tray_commands(router, {state.tray_panel, shell});
  register_permissions_commands(router, {platform.audio, platform.capabilities, state.runtime, state.paths.cache_dir});
  register_login_item_commands(router, {platform.login_item});
  // Gets the slot, not the dispatcher in it, so the table can be built before the dispatcher is
  // installed. An event sent through an empty slot is logged and dropped.
  register_toggle_commands(router, {state.dispatcher});
  register_session_guidance_commands(router, {platform.capabilities, platform.grants});
  register_desktop_shortcut_commands(router);
  // The retry is passed as a callback, so this group needs no access to the dictation controller.
  register_recognition_commands(router, {state.settings, platform.secrets, state.paths,
                                         [&state] { return state.dictation.retry_kept(); }});
  return router;
}

}  // namespace ulo::app
