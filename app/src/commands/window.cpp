#include "commands/window.hpp"

#include <chrono>

#include <fmt/format.h>

#include "commands/router.hpp"
#include "overlay/drawn_parts.hpp"
#include "overlay/overlay_ctl.hpp"
#include "overlay/placement.hpp"
#include "sessions/command_session.hpp"
#include "sessions/dictation_controller.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;

constexpr auto preview_dismissal = 2'500ms;

// Shows the window and gives it the keyboard focus.
Result<Json> show_window(platform::WindowShell& shell, std::string_view label) {
  if (!shell.has_window(label)) return fail(ErrorKind::window, fmt::format("window `{}` not found", label));
  (void)shell.show_window(label);
  (void)shell.focus_window(label);
  return Json(nullptr);
}

Result<Json> hide_window(platform::WindowShell& shell, std::string_view label) {
  (void)shell.hide_window(label);
  return Json(nullptr);
}

Result<Json> notch_metrics(const Args&, const WindowContext& context) {
  const auto& shell = context.shell;
  if (!shell.has_window(overlay_label)) return Json(nullptr);
  const auto monitor = overlay_monitor(shell, overlay_label);
  if (!monitor) return Json(nullptr);
  const auto metrics = shell.notch_metrics(*monitor);
  if (!metrics) return Json(nullptr);
  return Json{{"width", metrics->width}, {"height", metrics->height}, {"hasNotch", metrics->has_notch}};
}

Result<Json> overlay_preview(const Args&, const WindowContext& context) {
  if (context.dictation.is_recording() || context.command_session.running()) return Json(nullptr);
  auto& overlay = context.overlay;
  const auto epoch = overlay.surface_overlay();
  overlay.set_overlay_state(epoch, overlay_state::listening);
  overlay.schedule_overlay_dismissal(epoch, preview_dismissal);
  return Json(nullptr);
}

}  // namespace

void register_window_commands(CommandRouter& router, WindowContext context) {
  auto& shell = context.shell;
  auto& overlay = context.overlay;
  for (const std::string label : {"settings", "onboarding"}) {
    router.add("show_" + label + "_window", {},
               [&shell, label](const Args&) { return show_window(shell, label); });
  }
  // Hiding the settings window also ends a shortcut capture left open in it.
  router.add("hide_settings_window", {}, [&shell, shortcuts = context.shortcuts](const Args&) {
    auto hidden = hide_window(shell, "settings");
    (void)ensure_stored_shortcuts_registered(shortcuts);
    return hidden;
  });
  router.add("hide_onboarding_window", {},
             [&shell](const Args&) { return hide_window(shell, "onboarding"); });
  router.add("show_overlay_window", {}, [&overlay](const Args&) -> Result<Json> {
    overlay.surface_overlay();
    return Json(nullptr);
  });
  router.add("hide_overlay_window", {}, [&overlay](const Args&) -> Result<Json> {
    overlay.dismiss_overlay();
    return Json(nullptr);
  });
  router.add("overlay_current_state", {}, [&overlay](const Args&) -> Result<Json> {
    return Json(overlay.overlay_current_state());
  });
  router.add("overlay_notch_metrics", {}, with(context, notch_metrics));
  router.add("overlay_drawn_parts",
             {arg::record<std::vector<platform::DrawnPart>>("parts", drawn_parts_from_json)},
             [&shell](const Args& args) -> Result<Json> {
               const auto& parts = args.get<std::vector<platform::DrawnPart>>("parts");
               if (auto set = shell.set_drawn_parts(overlay_label, parts); !set) {
                 return fail(ErrorKind::window, set.error());
               }
               return Json(nullptr);
             });
  router.add("overlay_preview", {}, with(context, overlay_preview));
}

}  // namespace ulo::app
