/*
 * Asks the clipboard's owner for its content, either every type that fits or just the text, with a
 * deadline on the waits for answers. snapshot and text call convert for one type at a time; it
 * sends the request, waits in wait_for and hands over to read_increments when the owner announces
 * a transfer in pieces. All conversions share one window and one property, so they must not
 * overlap. The caller's connection must outlive the reader, whose destructor still uses it.
 */
#include "clipboard_reader.hpp"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <set>

#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "utf8_text.hpp"

namespace ulo::platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto answer_timeout = std::chrono::milliseconds(1000);
// The whole snapshot; types that would exceed it are left out.
constexpr std::size_t snapshot_bound = 64 * 1024 * 1024;

// Types that describe the selection rather than hold content.
const std::set<std::string> meta_types{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
                                       "INSERT_PROPERTY", "LENGTH", "_GTK_TEXT_BUFFER_CONTENTS"};

}  // namespace

ClipboardReader::ClipboardReader(Connection& connection)
    : connection_(connection),
      window_(create_message_window(connection)),
      clipboard_(connection.atom("CLIPBOARD")),
      property_(connection.atom("ULO_CLIPBOARD_READ")) {}

ClipboardReader::~ClipboardReader() { XDestroyWindow(connection_.display(), window_); }

// Each answer gets `answer_timeout`, and none goes past the caller's deadline.
bool ClipboardReader::wait_for(int event_type, XEvent& event, Deadline overall) {
  Display* display = connection_.display();
  const auto deadline = std::min(overall, Clock::now() + answer_timeout);
  while (true) {
    // Events already in Xlib's queue do not make the socket readable, so they are used up before
    // poll. Those that do not match are thrown away, including events for other windows on this
    // connection.
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      if (event.type == event_type && event.xany.window == window_) {
        if (event_type != PropertyNotify) return true;
        // Deleting the property raises PropertyNotify as well; only a new value means data.
        if (event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue) return true;
      }
    }
    // Rounded up, so 0.3 ms left sleeps for 1 ms rather than spinning with a zero timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    // The result does not matter: after a timeout or an interruption the loop checks the queue and
    // the clock again.
    poll(&fd, 1, static_cast<int>(left));
  }
}

std::optional<Connection::Property> ClipboardReader::convert(Atom target, Deadline deadline) {
  Display* display = connection_.display();
  // Clears what an abandoned read may have left, so that it cannot pass for this answer.
  XDeleteProperty(display, window_, property_);
  XConvertSelection(display, clipboard_, target, property_, window_, CurrentTime);
  XFlush(display);
  XEvent event;
  while (wait_for(SelectionNotify, event, deadline)) {
    if (event.xselection.target != target) continue;  // a late answer to an earlier request
    // The owner refused or could not supply this type.
    if (event.xselection.property == None) return std::nullopt;
    auto value = connection_.property(window_, property_, true);
    if (value && value->type == connection_.atom("INCR")) return read_increments(deadline);
    return value;
  }
  return std::nullopt;
}

// The owner writes one piece after another; deleting the property asks for
// the next, and an empty piece ends the transfer.
std::optional<Connection::Property> ClipboardReader::read_increments(Deadline deadline) {
  Connection::Property whole;
  XFlush(connection_.display());
  XEvent event;
  while (wait_for(PropertyNotify, event, deadline)) {
    auto piece = connection_.property(window_, property_, true);
    XFlush(connection_.display());
    if (!piece) return std::nullopt;
    if (piece->bytes.empty()) return whole;
    // A transfer over the bound or cut short gives nothing rather than truncated content.
    if (whole.bytes.size() + piece->bytes.size() > snapshot_bound) return std::nullopt;
    whole.type = piece->type;
    whole.format = piece->format;
    whole.bytes += piece->bytes;
  }
  return std::nullopt;
}

ClipboardSnapshot ClipboardReader::snapshot(std::chrono::milliseconds budget) {
  const auto deadline = Clock::now() + budget;
  ClipboardSnapshot snapshot;
  const Window owner = XGetSelectionOwner(connection_.display(), clipboard_);
  snapshot.owner_stamp = owner;
  if (owner == None) return snapshot;
  // Assumed until an entry is read, so the early returns below tell an owner that gave nothing
  // from an empty clipboard.
  snapshot.unread = true;
  const auto targets = convert(connection_.atom("TARGETS"), deadline);
  if (!targets || targets->format != 32) return snapshot;
  std::size_t total = 0;
  // Format 32 items arrive as long, so with 8-byte longs 24 bytes are three atoms.
  const auto count = targets->bytes.size() / sizeof(long);
  for (std::size_t index = 0; index < count; ++index) {
    long atom = 0;
    // Copied out, as the byte string need not be aligned for long.
    std::memcpy(&atom, targets->bytes.data() + index * sizeof(long), sizeof atom);
    auto type = connection_.atom_name(static_cast<Atom>(atom));
    if (type.empty() || meta_types.contains(type)) continue;
    if (Clock::now() >= deadline) {
      log::debug(log_targets::clipboard, "clipboard snapshot out of time: a type is not kept", {{"type", type}});
      continue;
    }
    auto value = convert(static_cast<Atom>(atom), deadline);
    // Only the type that is too big is skipped: after 60 MiB, one of 10 MiB is left out but a
    // later one of 3 MiB still fits.
    if (!value || value->format != 8 || total + value->bytes.size() > snapshot_bound) continue;
    total += value->bytes.size();
    snapshot.entries.push_back({std::move(type), std::move(value->bytes)});
  }
  snapshot.unread = snapshot.entries.empty();
  return snapshot;
}

std::optional<std::string> ClipboardReader::text() {
  if (XGetSelectionOwner(connection_.display(), clipboard_) == None) return std::nullopt;
  // Two seconds in all, so an owner silent on UTF8_STRING still leaves about one second for
  // STRING.
  const auto deadline = Clock::now() + 2 * answer_timeout;
  if (auto utf8 = convert(connection_.atom("UTF8_STRING"), deadline); utf8 && utf8->format == 8) {
    return std::move(utf8->bytes);
  }
  if (auto latin1 = convert(XA_STRING, deadline); latin1 && latin1->format == 8) return latin1_to_utf8(latin1->bytes);
  return std::nullopt;
}

}  // namespace ulo::platform::x11
