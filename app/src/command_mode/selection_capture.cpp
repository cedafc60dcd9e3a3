#include "command_mode/selection_capture.hpp"

#include <thread>

#include <fmt/format.h>

#include "ulo/log.hpp"
#include "ulo/uuid.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::command {
namespace {

// A clipboard that could not be read is emptied all the same: what is there
// now is our sentinel or the copy, not the user's.
void restore(platform::DesktopInput& input, const platform::ClipboardSnapshot& saved) {
  const auto restored = input.restore_clipboard(saved.gives_nothing_back() ? platform::ClipboardSnapshot{} : saved);
  if (!restored) {
    log::warn(app::log_targets::command, "clipboard restore failed", {{"error", restored.error()}});
  }
}

// The first clipboard text other than the sentinel, polled until the deadline.
std::optional<std::string> wait_for_copy(platform::DesktopInput& input, std::string_view sentinel,
                                         const CaptureTiming& timing) {
  const auto deadline = std::chrono::steady_clock::now() + timing.wait;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(timing.poll);
    auto text = input.clipboard_text();
    if (text && *text && **text != sentinel) return std::move(**text);
  }
  return std::nullopt;
}

}  // namespace

AppError input_error(const platform::InputError& error) {
  return AppError(error.kind == platform::InputErrorKind::keyboard ? ErrorKind::keyboard : ErrorKind::internal,
                  error.message);
}

Result<SelectionCapture> capture_selection(platform::DesktopInput& input, const CaptureTiming& timing) {
  // Without key synthesis the copy cannot happen: refuse with the platform's
  // reason before the clipboard is touched.
  if (!input.can_synthesise_keys()) {
    const auto refused = input.send_copy_chord();
    if (refused) return fail(ErrorKind::keyboard, "keys cannot be synthesised");
    return std::unexpected(input_error(refused.error()));
  }
  SelectionCapture capture;
  if (auto snapshot = input.clipboard_snapshot()) {
    capture.saved = std::move(*snapshot);
  } else {
    log::warn(app::log_targets::command, "clipboard unreadable before the copy", {{"error", snapshot.error()}});
    capture.saved.unread = true;
  }
  const auto uuid = random_uuid_v4();
  if (!uuid) return fail(ErrorKind::internal, fmt::format("clipboard init failed: {}", uuid.error()));
  const auto sentinel = fmt::format("__ulo_voice_sentinel_{}__", *uuid);

  if (const auto set = input.set_clipboard_text(sentinel); !set) {
    restore(input, capture.saved);
    return fail(ErrorKind::internal, fmt::format("clipboard set sentinel failed: {}", set.error()));
  }
  if (const auto copied = input.send_copy_chord(); !copied) {
    restore(input, capture.saved);
    return std::unexpected(input_error(copied.error()));
  }
  capture.selection = wait_for_copy(input, sentinel, timing);
  restore(input, capture.saved);
  return capture;
}

}  // namespace ulo::command
