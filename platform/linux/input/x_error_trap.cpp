#include "x_error_trap.hpp"

#include <map>
#include <mutex>
#include <string>

namespace ulo::platform::x11 {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<Display*, std::optional<int>> last_errors;
  XErrorHandler previous = nullptr;
  bool installed = false;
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
      found->second = event->error_code;
      return 0;
    }
    previous = shared.previous;
  }
  return previous ? previous(display, event) : 0;
}

}  // namespace

ErrorTrapRegistration::ErrorTrapRegistration(Display* display) : display_(display) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.last_errors[display] = std::nullopt;
  if (!shared.installed) {
    shared.previous = XSetErrorHandler(handle_error);
    shared.installed = true;
  }
}

ErrorTrapRegistration::~ErrorTrapRegistration() {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.last_errors.erase(display_);
}

void clear_errors(Display* display) {
  auto& shared = registry();
  std::lock_guard lock(shared.mutex);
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
