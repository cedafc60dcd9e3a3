#pragma once
// Copies the selection out of the focused application: a sentinel goes on the
// clipboard, the copy chord is sent, and whatever replaces the sentinel
// within a short wait is the selection. The user's clipboard (every type it
// offered, not only text) is put back afterwards, also when the copy fails.

#include <chrono>
#include <optional>
#include <string>

#include "ulo/error.hpp"
#include "ulo/platform/desktop_input.hpp"

namespace ulo::command {

struct SelectionCapture {
  std::optional<std::string> selection;  // none when nothing was copied
  platform::ClipboardSnapshot saved;     // the clipboard before the copy
};

struct CaptureTiming {
  std::chrono::milliseconds wait{180};  // after the chord
  std::chrono::milliseconds poll{15};
};

// A refused clipboard or key operation as an application error of its kind.
AppError input_error(const platform::InputError& error);

// Blocking: run it on the blocking pool.
Result<SelectionCapture> capture_selection(platform::DesktopInput& input, const CaptureTiming& timing = {});

}  // namespace ulo::command
