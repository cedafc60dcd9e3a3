#pragma once
// Reading the CLIPBOARD selection: asking its owner for each type it offers
// and collecting the answers (in increments for large ones), each within a
// bounded wait so that an owner that never answers cannot hang a dictation.
// A snapshot as a whole is bounded too: a large copy in an office suite must
// not delay a paste or the start of a recording by seconds.

#include <X11/Xlib.h>

#include <chrono>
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

  // Every type on offer, up to a total size bound, read within `budget`;
  // types not read in time are left out.
  ClipboardSnapshot snapshot(std::chrono::milliseconds budget = default_snapshot_budget);
  static constexpr std::chrono::milliseconds default_snapshot_budget{250};
  // The clipboard's text, nullopt when it has none.
  std::optional<std::string> text();

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  std::optional<Connection::Property> convert(Atom target, Deadline deadline);
  std::optional<Connection::Property> read_increments(Deadline deadline);
  bool wait_for(int event_type, XEvent& event, Deadline deadline);

  Connection& connection_;
  Window window_;
  Atom clipboard_;
  Atom property_;
};

}  // namespace ulo::platform::x11
