#pragma once
// Reading the CLIPBOARD selection: asking its owner for each type it offers
// and collecting the answers (in increments for large ones), each within a
// bounded wait so that an owner that never answers cannot hang a dictation.

#include <X11/Xlib.h>

#include <expected>
#include <optional>
#include <string>

#include "ulo/platform/desktop_input.hpp"
#include "x_connection.hpp"

namespace ulo::platform::x11 {

class ClipboardReader {
 public:
  explicit ClipboardReader(Connection& connection);
  ~ClipboardReader();
  ClipboardReader(const ClipboardReader&) = delete;
  ClipboardReader& operator=(const ClipboardReader&) = delete;

  // Every type on offer, up to a total size bound.
  ClipboardSnapshot snapshot();
  // The clipboard's text, nullopt when it has none.
  std::optional<std::string> text();

 private:
  std::optional<Connection::Property> convert(Atom target);
  std::optional<Connection::Property> read_increments(Atom type);
  bool wait_for(int event_type, XEvent& event);

  Connection& connection_;
  Window window_;
  Atom clipboard_;
  Atom property_;
};

}  // namespace ulo::platform::x11
