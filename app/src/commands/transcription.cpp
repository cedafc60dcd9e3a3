/*
 * Exposes dictation control as router commands and lets the overlay's two buttons serve dictation
 * and command mode alike. A button goes to dictation first and reaches the command session only
 * when dictation returns false. Errors from starting or stopping a dictation go back to the
 * caller, while a failed finish of a command session is only logged, so the overlay commands still
 * answer null.
 */
#include "commands/transcription.hpp"

#include "commands/router.hpp"
#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

Result<Json> start_recording(const Args&, AppState& state) {
  if (auto started = state.dictation.start(); !started) return std::unexpected(started.error());
  return Json(nullptr);
}

Result<Json> stop_recording(const Args&, AppState& state) {
  auto result = state.dictation.stop();
  if (!result) return std::unexpected(result.error());
  return to_json(*result);
}

// Without a dictation the buttons belong to command mode: its session is
// stopped and finished in the background (nothing happens without one).
void finish_command_in_background(AppState& state, std::string_view failure_log) {
  auto handle = state.command_session.stop();
  if (!handle) return;
  // The task holds `state` by reference and `failure_log` as a view, so both must outlive it; the
  // callers below pass string literals for that reason. The handle is moved in, so the task owns
  // it.
  state.dictation.in_background([&state, handle = std::move(*handle), failure_log] {
    if (auto finished = state.command_session.finish(handle); !finished) {
      log::warn("ulo_voice::command", failure_log, {{"error", finished.error().message()}});
    }
  });
}

Result<Json> overlay_confirm(const Args&, AppState& state) {
  if (!state.dictation.confirm()) finish_command_in_background(state, "overlay_confirm command finish_stop failed");
  return Json(nullptr);
}

Result<Json> overlay_cancel(const Args&, AppState& state) {
  if (!state.dictation.cancel()) {
    // Cancelling does not replace the stop: the helper still stops the session and finishes
    // whatever handle that yields.
    state.command_session.cancel();
    finish_command_in_background(state, "overlay_cancel command tail error");
  }
  return Json(nullptr);
}

}  // namespace

void register_transcription_commands(CommandRouter& router) {
  router.add("start_recording", {}, start_recording);
  router.add("stop_recording", {}, stop_recording);
  router.add("is_recording", {}, [](const Args&, AppState& state) -> Result<Json> {
    return Json(state.dictation.is_recording());
  });
  router.add("overlay_confirm", {}, overlay_confirm);
  router.add("overlay_cancel", {}, overlay_cancel);
}

}  // namespace ulo::app
