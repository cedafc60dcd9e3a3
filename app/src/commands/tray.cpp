#include "commands/tray.hpp"

#include "desktop/tray_panel.hpp"

namespace ulo::app {
namespace {

Result<Json> tray_open_settings(const Args&, const TrayContext& context) {
  context.panel.open_settings();
  return Json(nullptr);
}

// The event loop ends and the process exits with status 0.
Result<Json> tray_quit(const Args&, const TrayContext& context) {
  context.shell.quit();
  return Json(nullptr);
}

Result<Json> window_start_drag(const Args& args, const TrayContext& context) {
  const auto& label = args.get<std::string>("label");
  if (!context.shell.has_window(label)) return fail(ErrorKind::window, "window `" + label + "` not found");
  if (auto started = context.shell.start_drag(label); !started) {
    return fail(ErrorKind::window, started.error());
  }
  return Json(nullptr);
}

}  // namespace

void register_tray_commands(CommandRouter& router, TrayContext context) {
  router.add("tray_open_settings", {}, with(context, tray_open_settings));
  router.add("tray_quit", {}, with(context, tray_quit));
  router.add("window_start_drag", {arg::text("label")}, with(context, window_start_drag));
}

}  // namespace ulo::app
