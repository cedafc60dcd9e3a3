#include "commands/command_table.hpp"

#include "commands/audio.hpp"
#include "commands/auth.hpp"
#include "commands/cleanup.hpp"
#include "commands/command.hpp"
#include "commands/history.hpp"
#include "commands/llm.hpp"
#include "commands/login_item.hpp"
#include "commands/model.hpp"
#include "commands/permissions.hpp"
#include "commands/privacy.hpp"
#include "commands/recognition.hpp"
#include "commands/settings.hpp"
#include "commands/shortcuts.hpp"
#include "commands/transcription.hpp"
#include "commands/window.hpp"
#include "commands/tray.hpp"
#include "commands/toggle.hpp"
#include "commands/session_guidance.hpp"
#include "commands/desktop_shortcuts.hpp"

namespace ulo::app {

CommandRouter build_command_table() {
  CommandRouter router;
  router.add("ping", {}, [](const Args&, AppState&) -> Result<Json> { return Json("pong"); });
  register_settings_commands(router);
  register_history_commands(router);
  register_privacy_commands(router);
  register_auth_commands(router);
  register_audio_commands(router);
  register_model_commands(router);
  register_cleanup_commands(router);
  register_llm_commands(router);
  register_shortcut_commands(router);
  register_transcription_commands(router);
  register_command_mode_commands(router);
  register_window_commands(router);
  register_tray_commands(router);
  register_permissions_commands(router);
  register_login_item_commands(router);
  register_toggle_commands(router);
  register_session_guidance_commands(router);
  register_desktop_shortcut_commands(router);
  register_recognition_commands(router);
  return router;
}

}  // namespace ulo::app
