/*
 * Keeps one error slot per registered display behind a process-wide Xlib handler. The handler
 * fills the slot, `clear_errors` empties it and `last_error_code` reads it without contacting the
 * server, so callers must sync in between. One mutex guards the slots and the replaced handler.
 */
#include "x_error_trap.hpp"

#include <map>
#include <mutex>
#include <string>

namespace ulo::platform::x11 {
namespace {

struct Registry {
  std::mutex mutex;
  // A key means the display is registered; nullopt under it means no error since the last clear.
  std::map<Display*, std::optional<int>> last_errors;
  XErrorHandler previous = nullptr;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

int handle_error(Display* display, XErrorEvent* event) {
  auto& shared = registry();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(shared.mutex);
    if (const auto found = shared.last_errors.find(display); found != shared.last_errors.end()) {
      // A later error overwrites an earlier one, so only the latest survives.
      found->second = event->error_code;
      return 0;
    }
    previous = shared.previous;
  }
  // Called after the lock is released, because the mutex is not recursive and a foreign handler
  // may come back into this code.
  return previous ? previous(display, event) : 0;
}

}  // namespace

ErrorTrapRegistration::ErrorTrapRegistration(Display* display) : display_(display) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.last_errors[display] = std::nullopt;
  // Saving our own handler as the previous one, as a second connection otherwise would, would make
  // it call itself endlessly for unregistered displays.
  if (const auto current = XSetErrorHandler(handle_error); current != handle_error) shared.previous = current;
}

ErrorTrapRegistration::~ErrorTrapRegistration() {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.last_errors.erase(display_);
}

void clear_errors(Display* display) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  // A toolkit opening its display later (GTK) installs its own handler, which
  // ignores errors of connections it does not know: take the place back and
  // pass its errors on to it.
  if (const auto current = XSetErrorHandler(handle_error); current != handle_error) shared.previous = current;
  if (const auto found = shared.last_errors.find(display); found != shared.last_errors.end()) found->second.reset();
}

std::optional<int> last_error_code(Display* display) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  const auto found = shared.last_errors.find(display);
  return found == shared.last_errors.end() ? std::nullopt : found->second;
}

std::string error_text(Display* display, int code) {
  char text[256] = {};
  XGetErrorText(display, code, text, sizeof text);
  return text;
}

}  // namespace ulo::platform::x11
