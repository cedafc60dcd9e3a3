#pragma once
// What the dispatcher loop does with each key event: starts are waited for,
// stops finish in the background, so a release always finds the dictation
// its press started and a slow finish never delays the next press.

#include <cstdint>
#include <optional>

#include "sessions/session_ports.hpp"
#include "shortcuts/hotkey_dispatcher.hpp"

namespace ulo::app {

class CommandSession;
class DictationController;

class HotkeyActions {
 public:
  // Failures are reported on `events` ("app:error").
  HotkeyActions(DictationController& dictation, CommandSession& command, SettingsView settings, EventBus& events)
      : dictation_(dictation), command_(command), settings_(std::move(settings)), events_(events) {}
  // Called by the dispatcher loop only, one event at a time.
  void handle(HotkeyEvent event);

 private:
  void start_dictation();
  void stop_dictation();
  void start_command();
  void stop_command();

  DictationController& dictation_;
  CommandSession& command_;
  SettingsView settings_;
  EventBus& events_;
  // The overlay epoch of the dictation that the latest press started.
  std::optional<std::uint64_t> started_by_press_;
  // The overlay epoch of the command session that the latest press started.
  std::optional<std::uint64_t> command_by_press_;
};

}  // namespace ulo::app
