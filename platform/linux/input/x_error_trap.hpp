#pragma once
// X protocol errors on our own connections become values. Xlib's error
// handler is process-wide (and its default exits the process), so one handler
// serves every connection registered here and passes errors of any other
// connection (the window shell's, GTK's) on to the handler it replaced.

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace ulo::platform::x11 {

// Registers `display` for the lifetime of the object.
class ErrorTrapRegistration {
 public:
  explicit ErrorTrapRegistration(Display* display);
  ~ErrorTrapRegistration();
  ErrorTrapRegistration(const ErrorTrapRegistration&) = delete;
  ErrorTrapRegistration& operator=(const ErrorTrapRegistration&) = delete;

 private:
  Display* display_;
};

// Forgets earlier errors of `display` (and makes sure the handler is still
// ours); after an XSync, `last_error_code` tells whether a request sent in
// between failed.
void clear_errors(Display* display);
std::optional<int> last_error_code(Display* display);

// The server's text for an error code, e.g. "BadAccess (attempt to access private resource denied)".
std::string error_text(Display* display, int code);

}  // namespace ulo::platform::x11
