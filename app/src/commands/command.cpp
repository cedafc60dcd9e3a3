#include "commands/command.hpp"

#include "commands/router.hpp"
#include "sessions/command_session.hpp"

namespace ulo::app {

void register_command_mode_commands(CommandRouter& router, CommandModeContext context) {
  auto& session = context.session;
  router.add("command_mode_start", {}, [&session](const Args&) -> Result<Json> {
    if (auto started = session.start(); !started) return std::unexpected(started.error());
    return Json(nullptr);
  });
  router.add("command_mode_stop", {}, [&session](const Args&) -> Result<Json> {
    auto handle = session.stop();
    if (!handle) return std::unexpected(handle.error());
    auto result = session.finish(*handle);
    if (!result) return std::unexpected(result.error());
    return result->to_json();
  });
  router.add("command_mode_is_running", {}, [&session](const Args&) -> Result<Json> {
    return Json(session.running());
  });
}

}  // namespace ulo::app
