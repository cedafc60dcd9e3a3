#pragma once
// One private connection to the X server: opened by name (the DISPLAY
// variable when empty), closed with the object, its errors trapped.

#include <X11/Xlib.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x_error_trap.hpp"

namespace ulo::platform::x11 {

class Connection {
 public:
  static std::expected<std::unique_ptr<Connection>, std::string> open(const std::string& display_name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  std::string atom_name(Atom atom) const;

  // Runs the requests sent so far and returns the error one of them caused.
  std::optional<int> sync_errors();

  // A property's raw bytes and type; nullopt when the window has none (or is gone).
  struct Property {
    Atom type = None;
    int format = 0;
    std::string bytes;
  };
  std::optional<Property> property(Window window, Atom name, bool remove = false);
  std::optional<std::string> text_property(Window window, const char* name);
  std::optional<std::uint32_t> cardinal_property(Window window, const char* name);
  std::optional<Window> window_property(Window window, const char* name);

 private:
  explicit Connection(Display* display);
  Display* display_;
  ErrorTrapRegistration trap_;
};

// A window of our own that only exchanges properties and events.
Window create_message_window(Connection& connection);

}  // namespace ulo::platform::x11
