/*
 * Finds out where the focus is, brings the original application back to the front and inserts the
 * text there. return_focus() activates the application and then polls: a timer on the task pool
 * starts each check on the blocking pool, which either concludes or sets the next timer. The state
 * of a return lives in a FocusReturn kept alive by the pending task, and its promise is fulfilled
 * once, on whichever path ends the polling.
 */
#include "services/focused_app.hpp"

#include <chrono>
#include <memory>

#include "runtime/runtime.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;

// The first check comes after 120 ms and the twelfth after about 1.44 s, plus the time the checks
// take; settling then adds 150 ms.
constexpr int focus_polls = 12;
constexpr auto poll_interval = 120ms;
// Gives the application that came back time to accept keys.
constexpr auto settle_after_return = 150ms;

AppError input_error(const platform::InputError& error) {
  return AppError(error.kind == platform::InputErrorKind::keyboard ? ErrorKind::keyboard : ErrorKind::internal,
                  error.message);
}

// One focus return in progress: the polls left and the promise to keep.
struct FocusReturn {
  // Held by reference: the runtime and the input must outlive the polling. The member order
  // matches the arguments return_focus() passes to make_shared.
  Runtime& runtime;
  platform::DesktopInput& input;
  platform::FocusedApp origin;
  std::stop_token quitting;
  std::promise<void> finished;
  int polls_left = focus_polls;
};

bool is_in_front(platform::DesktopInput& input, const platform::FocusedApp& app) {
  const auto front = input.frontmost_application();
  return front && front->bundle_id == app.bundle_id;
}

void conclude(const std::shared_ptr<FocusReturn>& run, bool refocused) {
  log::info(log_targets::focused_app, "retour de focus avant collage",
            {{"origin", run->origin.bundle_id}, {"refocused", refocused}});
  // The pause also follows a return that timed out; the future does not tell the two apart, only
  // the log does.
  run->runtime.post_after(settle_after_return, [run] { run->finished.set_value(); });
}

void poll(const std::shared_ptr<FocusReturn>& run) {
  run->runtime.post_after(poll_interval, [run] {
    // The desktop query may wait, so it leaves the task thread that ran the timer.
    run->runtime.post_blocking([run] {
      // Quitting is noticed at the next check, not at once, and skips the settling pause.
      if (run->quitting.stop_requested()) return run->finished.set_value();
      if (is_in_front(run->input, run->origin)) return conclude(run, true);
      if (--run->polls_left == 0) return conclude(run, false);
      poll(run);
    });
  });
}

}  // namespace

bool own_application_focused(platform::DesktopInput& input, const platform::WindowShell* web_views) {
  if (input.frontmost_application()) return input.own_application_focused();
  return web_views != nullptr && web_views->has_focus();
}

std::future<void> return_focus(Runtime& runtime, platform::DesktopInput& input,
                               std::optional<platform::FocusedApp> origin, std::stop_token quitting) {
  auto run =
      std::make_shared<FocusReturn>(runtime, input, origin.value_or(platform::FocusedApp{}), std::move(quitting));
  auto finished = run->finished.get_future();
  const auto current = origin ? input.frontmost_application() : std::nullopt;
  if (!origin || (current && current->bundle_id == origin->bundle_id)) {
    run->finished.set_value();
    return finished;
  }
  log::info(log_targets::focused_app, "focus déplacé pendant la dictée — réactivation de l'app d'origine",
            {{"origin", origin->bundle_id}, {"current", current ? current->bundle_id : std::string("none")}});
  if (auto activated = input.activate(*origin); !activated) {
    // A failed activation is not an error for the caller: the future is ready at once and the text
    // goes wherever the focus is.
    log::warn(log_targets::focused_app, "open -b a échoué — collage au focus courant",
              {{"error", activated.error()}, {"origin", origin->bundle_id}});
    run->finished.set_value();
    return finished;
  }
  poll(run);
  return finished;
}

Result<void> insert_text(platform::DesktopInput& input, std::string_view text, unsigned typing_delay_ms) {
  // Tested before the empty text, so a missing permission is reported even when there is nothing
  // to insert.
  if (!input.can_synthesise_keys()) return fail(Refusal::accessibility_missing, std::string(kAccessibilityMissing));
  if (text.empty()) return {};
  auto snapshot = input.clipboard_snapshot();
  if (!snapshot) {
    snapshot = platform::ClipboardSnapshot{};
    // Marks the empty snapshot as a clipboard that could not be read, as opposed to one that was
    // empty; pasting still goes ahead.
    snapshot->unread = true;
  }
  auto pasted = input.paste_text(text, std::move(*snapshot));
  if (pasted) return {};
  log::warn(log_targets::focused_app, "collage impossible, repli sur la frappe simulée",
            {{"paste_error", pasted.error().message}});
  if (auto typed = input.type_text(text, typing_delay_ms); !typed) {
    auto error = input_error(typed.error());
    // The caller gets the typing error with its kind; the paste error appears only in the log.
    return fail(error.kind(), "typing failed: " + error.detail());
  }
  return {};
}

}  // namespace ulo::app
