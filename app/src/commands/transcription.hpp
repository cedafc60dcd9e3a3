#pragma once

namespace ulo::app {

class CommandRouter;
class CommandSession;
class DictationController;

struct TranscriptionContext {
  DictationController& dictation;
  // Without a dictation the overlay's buttons belong to command mode.
  CommandSession& command_session;
};

// start_recording, stop_recording, is_recording, overlay_confirm, overlay_cancel.
void register_transcription_commands(CommandRouter& router, TranscriptionContext context);

}  // namespace ulo::app
