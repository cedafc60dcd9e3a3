#include "commands/transcription.hpp"

#include "commands/router.hpp"
#include "sessions/command_session.hpp"
#include "sessions/dictation_controller.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

Result<Json> start_recording(const Args&, const TranscriptionContext& context) {
  if (auto started = context.dictation.start(); !started) return std::unexpected(started.error());
  return Json(nullptr);
}

Result<Json> stop_recording(const Args&, const TranscriptionContext& context) {
  auto result = context.dictation.stop();
  if (!result) return std::unexpected(result.error());
  return to_json(*result);
}

// Without a dictation the buttons belong to command mode: its session is
// stopped and finished in the background (nothing happens without one).
void finish_command_in_background(const TranscriptionContext& context, std::string_view failure_log) {
  auto handle = context.command_session.stop();
  if (!handle) return;
  context.dictation.in_background([&session = context.command_session, handle = std::move(*handle), failure_log] {
    if (auto finished = session.finish(handle); !finished) {
      log::warn("ulo_voice::command", failure_log, {{"error", finished.error().message()}});
    }
  });
}

Result<Json> overlay_confirm(const Args&, const TranscriptionContext& context) {
  if (!context.dictation.confirm()) finish_command_in_background(context, "overlay_confirm command finish_stop failed");
  return Json(nullptr);
}

Result<Json> overlay_cancel(const Args&, const TranscriptionContext& context) {
  if (!context.dictation.cancel()) {
    context.command_session.cancel();
    finish_command_in_background(context, "overlay_cancel command tail error");
  }
  return Json(nullptr);
}

}  // namespace

void register_transcription_commands(CommandRouter& router, TranscriptionContext context) {
  router.add("start_recording", {}, with(context, start_recording));
  router.add("stop_recording", {}, with(context, stop_recording));
  router.add("is_recording", {}, [&dictation = context.dictation](const Args&) -> Result<Json> {
    return Json(dictation.is_recording());
  });
  router.add("overlay_confirm", {}, with(context, overlay_confirm));
  router.add("overlay_cancel", {}, with(context, overlay_cancel));
}

}  // namespace ulo::app
