/*
 * Forwards three commands to the tray panel and the window shell, answering null on success; only
 * the drag command can return an error of its own.
 */
#include "commands/tray.hpp"

#include "startup/app_state.hpp"

namespace ulo::app {
namespace {

Result<Json> tray_open_settings(const Args&, AppState& state) {
  state.tray_panel.open_settings();
  return Json(nullptr);
}

// The event loop ends and the process exits with status 0.
Result<Json> tray_quit(const Args&, AppState& state) {
  state.platform.shell->quit();
  return Json(nullptr);
}

Result<Json> window_start_drag(const Args& args, AppState& state) {
  const auto& label = args.get<std::string>("label");
  // Checked first so that an unknown label gets a message naming it; a drag the shell refuses
  // carries the shell's own text under the same error kind.
  if (!state.platform.shell->has_window(label)) return fail(ErrorKind::window, "window `" + label + "` not found");
  if (auto started = state.platform.shell->start_drag(label); !started) {
    return fail(ErrorKind::window, started.error());
  }
  return Json(nullptr);
}

}  // namespace

void register_tray_commands(CommandRouter& router) {
  router.add("tray_open_settings", {}, tray_open_settings);
  router.add("tray_quit", {}, tray_quit);
  router.add("window_start_drag", {arg::text("label")}, window_start_drag);
}

}  // namespace ulo::app
