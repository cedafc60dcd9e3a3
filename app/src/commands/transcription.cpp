#include "commands/transcription.hpp"

#include "commands/router.hpp"
#include "state/app_state.hpp"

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

// Without a dictation the buttons belong to command mode, which has no
// session to act on yet.
Result<Json> overlay_confirm(const Args&, AppState& state) {
  state.dictation.confirm();
  return Json(nullptr);
}

Result<Json> overlay_cancel(const Args&, AppState& state) {
  state.dictation.cancel();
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
