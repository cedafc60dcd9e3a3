/*
 * Maps hotkey events to starting, stopping or dropping dictations and commands. Starting happens
 * on the calling thread, while finishing is sent to the dictation controller's background work for
 * both kinds of session. What a press started is remembered, so that an interruption drops that
 * session and no other.
 */
#include "shortcuts/hotkey_actions.hpp"

#include "events/event_bus.hpp"
#include "sessions/command_session.hpp"
#include "sessions/dictation_controller.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

void report(EventBus& events, std::string_view message, const AppError& error) {
  log::error(log_targets::hotkeys, message, {{"error", error.message()}});
  events.emit("app:error", error.to_json());
}

}  // namespace

void HotkeyActions::start_dictation() {
  // Cleared before the attempt, so that after a failed start an interruption finds nothing to
  // cancel.
  started_by_press_.reset();
  auto started = dictation_.start();
  if (!started) return report(events_, "start_recording from shortcut failed", started.error());
  started_by_press_ = *started;
}

void HotkeyActions::stop_dictation() {
  // Taking the handle makes a stop without a recording harmless, such as the key release that
  // follows a failed start.
  auto handle = dictation_.take();
  if (!handle) return;
  // The finish may outlive this loop (and this object) at shut-down.
  dictation_.in_background([&dictation = dictation_, &events = events_, handle = std::move(*handle)] {
    if (auto finished = dictation.finish(handle); !finished) {
      report(events, "stop_recording from shortcut failed", finished.error());
    }
  });
}

void HotkeyActions::start_command() {
  command_by_press_.reset();
  auto started = command_.start();
  if (!started) return report(events_, "command_mode_start from shortcut failed", started.error());
  command_by_press_ = *started;
}

void HotkeyActions::stop_command() {
  command_by_press_.reset();
  auto handle = command_.stop();
  if (!handle) return;
  dictation_.in_background([&command = command_, &events = events_, handle = std::move(*handle)] {
    if (auto finished = command.finish(handle); !finished) {
      report(events, "command_mode_stop from shortcut failed", finished.error());
    }
  });
}

void HotkeyActions::handle(HotkeyEvent event) {
  // Read again at each event, so a change of mode applies from the next key event without a
  // restart.
  const auto mode = settings_().mode;
  switch (event) {
    case HotkeyEvent::RecordPressed:
      if (mode == RecordMode::toggle && dictation_.is_recording()) {
        // This press stops a recording and starts none, so an interruption that follows it must
        // not cancel the dictation now being finished.
        started_by_press_.reset();
        return stop_dictation();
      }
      return start_dictation();
    case HotkeyEvent::RecordReleased:
      if (mode == RecordMode::hold) stop_dictation();
      return;
    case HotkeyEvent::RecordInterrupted:
      // The hold was typing (AltGr): what this press started is dropped.
      if (started_by_press_) dictation_.cancel_epoch(*std::exchange(started_by_press_, std::nullopt));
      return;
    case HotkeyEvent::CommandPressed: return start_command();
    case HotkeyEvent::CommandReleased: return stop_command();
    case HotkeyEvent::CommandInterrupted:
      // The hold was typing: the command this press started is dropped.
      if (command_by_press_) command_.abandon(*std::exchange(command_by_press_, std::nullopt));
      return;
    case HotkeyEvent::RecordToggled:
      // Matters when the toggle stops a recording; start_dictation() clears the value itself.
      // Unlike a press, a toggle does not depend on the mode.
      started_by_press_.reset();
      return dictation_.is_recording() ? stop_dictation() : start_dictation();
    case HotkeyEvent::CommandToggled: return command_.running() ? stop_command() : start_command();
  }
}

}  // namespace ulo::app
