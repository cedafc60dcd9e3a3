/*
 * Turns hotkey events into starts, stops and cancels of dictations and command sessions, according
 * to the recording mode. A start remembers the identifier it got, so that an interrupted press can
 * drop just the session it began. Stops take the session out at once and leave the slow finish to
 * the background, and errors go to the log and to an event.
 */
#include "sessions/hotkey_actions.hpp"

#include "state/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::hotkeys";

void report(AppState& state, std::string_view message, const AppError& error) {
  log::error(target, message, {{"error", error.message()}});
  state.events.emit("app:error", error.to_json());
}

}  // namespace

void HotkeyActions::start_dictation() {
  // Cleared first, so a failed start leaves no older epoch behind for an interruption to cancel.
  started_by_press_.reset();
  auto started = state_.dictation.start();
  if (!started) return report(state_, "start_recording from shortcut failed", started.error());
  started_by_press_ = *started;
}

void HotkeyActions::stop_dictation() {
  // Taken on this thread, so the recording is signalled before the next hotkey event is handled;
  // only the waiting moves to the background.
  auto handle = state_.dictation.take();
  if (!handle) return;
  // The finish may outlive this loop (and this object) at shut-down.
  state_.dictation.in_background([&state = state_, handle = std::move(*handle)] {
    if (auto finished = state.dictation.finish(handle); !finished) {
      report(state, "stop_recording from shortcut failed", finished.error());
    }
  });
}

void HotkeyActions::start_command() {
  command_by_press_.reset();
  auto started = state_.command_session.start();
  if (!started) return report(state_, "command_mode_start from shortcut failed", started.error());
  command_by_press_ = *started;
}

void HotkeyActions::stop_command() {
  command_by_press_.reset();
  auto handle = state_.command_session.stop();
  if (!handle) return;
  // Goes through the dictation controller's background count, so its shut-down waits for command
  // finishes too.
  state_.dictation.in_background([&state = state_, handle = std::move(*handle)] {
    if (auto finished = state.command_session.finish(handle); !finished) {
      report(state, "command_mode_stop from shortcut failed", finished.error());
    }
  });
}

void HotkeyActions::handle(HotkeyEvent event) {
  // Read anew for each event, so a change of mode applies from the next one.
  const auto mode = state_.settings.read([](const VoiceSettings& settings) { return settings.mode; });
  switch (event) {
    case HotkeyEvent::RecordPressed:
      if (mode == RecordMode::toggle && state_.dictation.is_recording()) {
        started_by_press_.reset();
        return stop_dictation();
      }
      return start_dictation();
    case HotkeyEvent::RecordReleased:
      // In toggle mode the release means nothing: the next press is what stops the dictation.
      if (mode == RecordMode::hold) stop_dictation();
      return;
    case HotkeyEvent::RecordInterrupted:
      // The hold was typing (AltGr): what this press started is dropped.
      if (started_by_press_) state_.dictation.cancel_epoch(*std::exchange(started_by_press_, std::nullopt));
      return;
    case HotkeyEvent::CommandPressed: return start_command();
    case HotkeyEvent::CommandReleased: return stop_command();
    case HotkeyEvent::CommandInterrupted:
      // The hold was typing: the command this press started is dropped.
      if (command_by_press_) state_.command_session.abandon(*std::exchange(command_by_press_, std::nullopt));
      return;
    case HotkeyEvent::RecordToggled:
      // Whether this toggle stops or starts, the earlier press no longer owns a dictation; a start
      // sets the epoch again.
      started_by_press_.reset();
      return state_.dictation.is_recording() ? stop_dictation() : start_dictation();
    case HotkeyEvent::CommandToggled: return state_.command_session.running() ? stop_command() : start_command();
  }
}

}  // namespace ulo::app
