#pragma once

namespace ulo::app {

class CommandRouter;

// start_recording, stop_recording, is_recording, overlay_confirm, overlay_cancel.
void register_transcription_commands(CommandRouter& router);

}  // namespace ulo::app
