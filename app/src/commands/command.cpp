#include "commands/command.hpp"

#include "commands/router.hpp"
#include "startup/app_state.hpp"

namespace ulo::app {

void register_command_mode_commands(CommandRouter& router) {
  router.add("command_mode_start", {}, [](const Args&, AppState& state) -> Result<Json> {
    if (auto started = state.command_session.start(); !started) return std::unexpected(started.error());
    return Json(nullptr);
  });
  router.add("command_mode_stop", {}, [](const Args&, AppState& state) -> Result<Json> {
    auto handle = state.command_session.stop();
    if (!handle) return std::unexpected(handle.error());
    auto result = state.command_session.finish(*handle);
    if (!result) return std::unexpected(result.error());
    return result->to_json();
  });
  router.add("command_mode_is_running", {}, [](const Args&, AppState& state) -> Result<Json> {
    return Json(state.command_session.running());
  });
}

}  // namespace ulo::app
