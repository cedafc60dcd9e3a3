#pragma once
// Owning the CLIPBOARD selection: on X11 the clipboard's content lives in the
// program that owns it, which hands it over each time another program asks.
// This owner serves a list of typed entries from its own thread and
// connection (large ones in increments), notices when another program takes
// the clipboard, and can give a snapshot back once a paste has been fetched.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ulo/platform/desktop_input.hpp"

namespace ulo::platform::x11 {

class ClipboardOwner {
 public:
  static std::expected<std::unique_ptr<ClipboardOwner>, std::string> start(const std::string& display_name);
  virtual ~ClipboardOwner() = default;

  // Takes the clipboard with these entries; returns the offer's number. A
  // restore still pending is suspended: the caller hands its snapshot on to
  // the next `restore_after_fetch`, so the user's clipboard comes back once,
  // after the last of our offers.
  virtual std::expected<std::uint64_t, std::string> offer(std::vector<ClipboardSnapshot::Entry> entries) = 0;
  // Gives `snapshot` back (or empties the clipboard when it holds nothing):
  // `grace` after a program fetched offer `offer` at or after `armed` (the
  // moment the paste chord went out: a clipboard manager's fetch of every new
  // offer does not count), or at `deadline` when none does. Nothing happens
  // if another program took the clipboard meanwhile.
  virtual void restore_after_fetch(std::uint64_t offer, ClipboardSnapshot snapshot,
                                   std::chrono::steady_clock::time_point armed, std::chrono::milliseconds grace,
                                   std::chrono::milliseconds deadline) = 0;
  // The snapshot a pending restore will give back, while our offer still
  // holds the clipboard: what the user's clipboard really is.
  virtual std::optional<ClipboardSnapshot> pending_snapshot() = 0;
  // Whether a program asked which types offer `offer` holds and has read the
  // answer: a compositor mirroring XWayland's clipboard to its own windows
  // does so before those windows can paste it.
  virtual bool types_read(std::uint64_t offer) = 0;
  // Gives `snapshot` back now, whoever holds the clipboard (after a copy
  // chord, the program that copied); an empty snapshot empties it.
  virtual std::expected<void, std::string> restore(const ClipboardSnapshot& snapshot) = 0;
};

// The entries that offer `text` under every usual text type.
std::vector<ClipboardSnapshot::Entry> text_entries(std::string_view text);

// The same, for text that sits on the clipboard only for a paste: marked so
// that clipboard managers (Klipper, and those that honour its hint) keep it
// out of their history.
std::vector<ClipboardSnapshot::Entry> transient_text_entries(std::string_view text);

}  // namespace ulo::platform::x11
