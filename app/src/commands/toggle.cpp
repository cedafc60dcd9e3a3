/*
 * Turns the two toggle commands into hotkey events sent to the dispatcher, so a null reply means
 * the event was accepted, not that recording has changed.
 */
#include "commands/toggle.hpp"

#include "startup/app_state.hpp"

namespace ulo::app {
namespace {

Result<Json> queue(AppState& state, HotkeyEvent event) {
  const auto dispatcher = state.dispatcher.get();
  // A missing dispatcher and a refused send give the caller the same error.
  if (!dispatcher || !dispatcher->send(event)) return fail(ErrorKind::shortcut, "the shortcut handler is not running");
  return Json(nullptr);
}

}  // namespace

void register_toggle_commands(CommandRouter& router) {
  router.add("toggle_recording", {},
             [](const Args&, AppState& state) { return queue(state, HotkeyEvent::RecordToggled); });
  router.add("toggle_command_mode", {},
             [](const Args&, AppState& state) { return queue(state, HotkeyEvent::CommandToggled); });
}

}  // namespace ulo::app
