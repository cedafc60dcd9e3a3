/*
 * Turns Xlib's asynchronous requests into calls that return a value or an error. Protocol errors
 * land in the slot the trap keeps for this display, and `sync_errors` forces them to arrive before
 * reading it. The typed property readers all go through `property`, then check the format before
 * they interpret the bytes.
 */
#include "x_connection.hpp"

#include <X11/Xatom.h>

#include <cstring>

namespace ulo::platform::x11 {

std::expected<std::unique_ptr<Connection>, std::string> Connection::open(const std::string& display_name) {
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) {
    const std::string shown = display_name.empty() ? std::string(XDisplayName(nullptr)) : display_name;
    return std::unexpected("cannot open the X display `" + shown + "`");
  }
  return std::unique_ptr<Connection>(new Connection(display));
}

// The trap lives as a member, so it outlasts the destructor's body: errors that arrive while
// XCloseDisplay runs are still caught.
Connection::Connection(Display* display) : display_(display), trap_(display) {}

Connection::~Connection() { XCloseDisplay(display_); }

std::string Connection::atom_name(Atom atom) const {
  char* name = XGetAtomName(display_, atom);
  if (name == nullptr) return {};
  std::string copy(name);
  XFree(name);
  return copy;
}

// The round trip makes the server answer everything queued, so errors are recorded before the slot
// is read. Errors left from earlier requests count too: call it once and drop the result before
// the requests to be tested, as `grab` does.
std::optional<int> Connection::sync_errors() {
  XSync(display_, False);
  auto error = last_error_code(display_);
  clear_errors(display_);
  return error;
}

// Reads in chunks until nothing remains; a failure midway drops the part already read. Clearing
// first also discards any error still recorded, so call `sync_errors` beforehand if it matters. An
// existing but empty property gives empty bytes, not nullopt.
std::optional<Connection::Property> Connection::property(Window window, Atom name, bool remove) {
  Property result;
  long offset = 0;
  while (true) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    clear_errors(display_);
    const int status = XGetWindowProperty(display_, window, name, offset, 1 << 20, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data);
    if (status != Success || type == None) {
      if (data) XFree(data);
      return std::nullopt;
    }
    // Xlib hands 32-bit items back as longs.
    const std::size_t item = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
    result.type = type;
    result.format = format;
    result.bytes.append(reinterpret_cast<const char*>(data), count * item);
    XFree(data);
    // Offsets count 32-bit units whatever the format: a full chunk of 4194304 bytes in format 8
    // advances by 1048576, while three format 32 items advance by 3 though they fill 24 bytes
    // where long has 8.
    offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    if (after == 0) break;
  }
  if (remove) XDeleteProperty(display_, window, name);
  return result;
}

std::optional<std::string> Connection::text_property(Window window, const char* name) {
  auto found = property(window, atom(name));
  if (!found || found->format != 8) return std::nullopt;
  return std::move(found->bytes);
}

std::optional<std::uint32_t> Connection::cardinal_property(Window window, const char* name) {
  const auto found = property(window, atom(name));
  if (!found || found->format != 32 || found->bytes.size() < sizeof(long)) return std::nullopt;
  long value = 0;
  std::memcpy(&value, found->bytes.data(), sizeof value);
  // Keeps the low 32 bits, so a long of -1 becomes 4294967295.
  return static_cast<std::uint32_t>(value);
}

std::optional<Window> Connection::window_property(Window window, const char* name) {
  const auto found = property(window, atom(name));
  if (!found || found->format != 32 || found->bytes.size() < sizeof(long)) return std::nullopt;
  long value = 0;
  std::memcpy(&value, found->bytes.data(), sizeof value);
  return static_cast<Window>(value);
}

Window create_message_window(Connection& connection) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  return XCreateWindow(connection.display(), connection.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                       CopyFromParent, CWEventMask, &attributes);
}

}  // namespace ulo::platform::x11
