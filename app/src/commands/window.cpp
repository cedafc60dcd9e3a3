/*
 * Registers the commands through which the pages show, hide and query the application's windows
 * and the overlay. Each name is bound to a handler that receives the shared AppState and works
 * through its shell or its overlay controller. JSON null is the usual answer when there is nothing
 * to report. The handlers themselves report an error in two cases only: showing a window that does
 * not exist, and a refusal of the drawn parts by the shell.
 */
#include "commands/window.hpp"

#include <chrono>

#include <fmt/format.h>

#include "commands/router.hpp"
#include "overlay/drawn_parts.hpp"
#include "overlay/overlay_ctl.hpp"
#include "overlay/placement.hpp"
#include "shortcuts/registration.hpp"
#include "startup/app_state.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;

constexpr auto preview_dismissal = 2'500ms;

// Shows the window and gives it the keyboard focus.
Result<Json> show_window(AppState& state, std::string_view label) {
  auto& shell = *state.platform.shell;
  // Only a missing window is an error. The results of showing and focusing are discarded, so the
  // caller gets null even if one of them fails.
  if (!shell.has_window(label)) return fail(ErrorKind::window, fmt::format("window `{}` not found", label));
  (void)shell.show_window(label);
  (void)shell.focus_window(label);
  return Json(nullptr);
}

// Unlike show_window, this answers null whatever the shell returns, so a page cannot learn from it
// whether the window existed.
Result<Json> hide_window(AppState& state, std::string_view label) {
  (void)state.platform.shell->hide_window(label);
  return Json(nullptr);
}

// Null covers three cases: no overlay window, no monitor found for it, or no metrics for that
// monitor. A page must therefore accept null as well as the object.
Result<Json> notch_metrics(const Args&, AppState& state) {
  const auto& shell = *state.platform.shell;
  if (!shell.has_window(overlay_label)) return Json(nullptr);
  const auto monitor = overlay_monitor(shell, overlay_label);
  if (!monitor) return Json(nullptr);
  const auto metrics = shell.notch_metrics(*monitor);
  if (!metrics) return Json(nullptr);
  return Json{{"width", metrics->width}, {"height", metrics->height}, {"hasNotch", metrics->has_notch}};
}

Result<Json> overlay_preview(const Args&, AppState& state) {
  // A preview would take over the overlay during real work, so it is skipped silently; the page
  // gets the same null as after a shown preview.
  if (state.dictation.is_recording() || state.command_session.running()) return Json(nullptr);
  // Surfacing comes first because the epoch it returns is needed by both calls below.
  const auto epoch = state.overlay.surface_overlay();
  state.overlay.set_overlay_state(epoch, overlay_state::listening);
  state.overlay.schedule_overlay_dismissal(epoch, preview_dismissal);
  return Json(nullptr);
}

}  // namespace

void register_window_commands(CommandRouter& router) {
  // The std::string type makes the concatenation below possible, and the handler captures its own
  // copy because it outlives the loop. The names become show_settings_window and
  // show_onboarding_window.
  for (const std::string label : {"settings", "onboarding"}) {
    router.add("show_" + label + "_window", {},
               [label](const Args&, AppState& state) { return show_window(state, label); });
  }
  // Hiding the settings window also ends a shortcut capture left open in it.
  router.add("hide_settings_window", {}, [](const Args&, AppState& state) {
    // The answer to the page is settled here; a failure of the shortcut step is discarded and does
    // not change it.
    auto hidden = hide_window(state, "settings");
    (void)ensure_stored_shortcuts_registered(state);
    return hidden;
  });
  router.add("hide_onboarding_window", {},
             [](const Args&, AppState& state) { return hide_window(state, "onboarding"); });
  router.add("show_overlay_window", {}, [](const Args&, AppState& state) -> Result<Json> {
    state.overlay.surface_overlay();
    return Json(nullptr);
  });
  router.add("hide_overlay_window", {}, [](const Args&, AppState& state) -> Result<Json> {
    state.overlay.dismiss_overlay();
    return Json(nullptr);
  });
  router.add("overlay_current_state", {}, [](const Args&, AppState& state) -> Result<Json> {
    return Json(state.overlay.overlay_current_state());
  });
  router.add("overlay_notch_metrics", {}, notch_metrics);
  // The list is checked by drawn_parts_from_json as the argument's parser, so the handler only
  // deals with a refusal by the shell. An empty array is valid and passes an empty list on.
  router.add("overlay_drawn_parts",
             {arg::record<std::vector<platform::DrawnPart>>("parts", drawn_parts_from_json)},
             [](const Args& args, AppState& state) -> Result<Json> {
               const auto& parts = args.get<std::vector<platform::DrawnPart>>("parts");
               if (auto set = state.platform.shell->set_drawn_parts(overlay_label, parts); !set) {
                 return fail(ErrorKind::window, set.error());
               }
               return Json(nullptr);
             });
  router.add("overlay_preview", {}, overlay_preview);
}

}  // namespace ulo::app
