/*
 * Reports which permissions the desktop grants and helps the user change them. The microphone is
 * probed on each status call, while the other two answers come from the capabilities kept in the
 * context. The remaining commands act: they open a short capture, a settings panel or help page,
 * or a sample application. Programs are started detached, so a successful reply means that
 * something was launched, not that a permission was granted.
 */
#include "commands/permissions.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/permissions_help.hpp"
#include "desktop/system_settings.hpp"
#include "runtime/runtime.hpp"
#include "services/audio_stream.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/opener.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// Granted when the default input device answers with a configuration; denied
// when there is none or it cannot be opened.
std::string microphone_state(platform::AudioHost& audio) {
  const auto device = audio.default_input_device();
  if (!device) return "denied";
  return device->default_input_config() ? "granted" : "denied";
}

// What the desktop allows, as chosen at start: the chords that paste, and
// shortcuts the app itself receives.
Result<Json> permissions_status(const Args&, const PermissionsContext& context) {
  const auto& chosen = context.capabilities;
  Json status;
  status["microphone"] = microphone_state(*context.audio);
  status["accessibility"] = chosen.chords != platform::KeySource::none;
  // Shortcuts kept in the desktop's own settings do not count, because the application does not
  // receive them itself.
  status["inputMonitoring"] = chosen.shortcuts != platform::ShortcutSource::none &&
                              chosen.shortcuts != platform::ShortcutSource::desktop_settings;
  return status;
}

// Opening the microphone once is what makes a desktop that guards it
// (e.g. a sandbox portal) ask the user.
Result<Json> permissions_prompt_microphone(const Args&, const PermissionsContext& context) {
  // The task holds its own copy of the shared pointer, so the audio host stays alive while the
  // capture runs.
  auto finished = context.runtime.spawn_blocking([audio = context.audio] {
    auto capture = services::AudioStream::start(audio, std::nullopt);
    if (!capture) {
      // A capture that does not open is only logged and the command still succeeds;
      // `permissions_status` is where the page learns the outcome.
      log::info(log_targets::permissions, "prompt micro : capture non ouverte", {{"error", capture.error().message()}});
      return;
    }
    // Keeps the stream open for a moment before stopping it. The handler waits for the task, so a
    // working microphone makes this command last at least 400 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    capture->stop();
  });
  try {
    // Waits for the task and rethrows what it threw, which becomes an error reply here.
    finished.get();
  } catch (const std::exception& error) {
    return fail(ErrorKind::internal, std::string("mic prompt task crashed: ") + error.what());
  }
  return Json(nullptr);
}

bool installed(const std::string& program) { return platform::find_program(program).has_value(); }

Result<Json> permissions_open_settings(const Args& args, const PermissionsContext& context) {
  const auto& pane = args.get<std::string>("pane");
  if (!known_permission_pane(pane)) {
    return fail(Refusal::permission_pane_unknown, "volet de permission inconnu : " + pane, {{"pane", pane}});
  }
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  std::expected<void, std::string> opened;
  // `getenv` returns null for an unset variable, hence the empty string. `installed` is passed in
  // so the command can be picked according to the programs present.
  if (const auto command = settings_panel_command(pane, desktop != nullptr ? desktop : "", installed)) {
    opened = platform::spawn_detached(*command);
  } else {
    // The help page replaces a missing panel command only. A panel that was found but failed to
    // start is reported as an error and does not lead here.
    const auto help = write_permissions_help(context.cache_dir);
    opened = help ? platform::open_url(*help) : std::unexpected(help.error());
  }
  if (!opened) {
    return fail(Refusal::system_settings_unavailable,
                "impossible d'ouvrir les réglages du système : " + opened.error(), {{"why", opened.error()}});
  }
  return Json(nullptr);
}

// Starts the first candidate that is installed, in the listed order. If that one fails to start,
// the command fails without trying the next.
Result<Json> permissions_open_app(const Args& args) {
  const auto& name = args.get<std::string>("name");
  const auto app = sample_app(name);
  if (!app) return fail(ErrorKind::settings, "app d'onboarding inconnue : " + name);
  for (const auto& program : app->candidates) {
    if (!installed(program)) continue;
    if (auto started = platform::spawn_detached({program}); !started) {
      return fail(ErrorKind::internal, "impossible d'ouvrir " + program + " : " + started.error());
    }
    return Json(nullptr);
  }
  return fail(Refusal::sample_app_missing, "impossible d'ouvrir " + app->name + " : aucune application installée",
              {{"app", app->name}});
}

}  // namespace

void register_permissions_commands(CommandRouter& router, PermissionsContext context) {
  router.add("permissions_status", {}, with(context, permissions_status));
  router.add("permissions_prompt_microphone", {}, with(context, permissions_prompt_microphone));
  router.add("permissions_open_settings", {arg::text("pane")}, with(context, permissions_open_settings));
  router.add("permissions_open_app", {arg::text("name")}, permissions_open_app);
}

}  // namespace ulo::app
