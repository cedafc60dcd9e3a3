#pragma once
// Another way for the X11 input's synthesised keys to reach the focused
// window. XTest reaches XWayland's windows only; in a Wayland session whose
// compositor offers none of the protocols the Wayland input speaks (GNOME,
// KDE), a sender that goes through the compositor reaches them all.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ulo::platform {

struct KeysymEvent {
  std::uint32_t keysym;  // an X keysym, e.g. 0xffe3 for Control_L
  bool pressed;          // false: released
  bool operator==(const KeysymEvent&) const = default;
};

// Control + `letter` (a keysym: 'v', 'c'), with Shift when `shift`,
// released in reverse order.
std::vector<KeysymEvent> control_chord(std::uint32_t letter, bool shift);

class KeySender {
 public:
  virtual ~KeySender() = default;
  // False while it cannot send (not allowed yet, refused, ended): XTest
  // sends the keys then.
  virtual bool ready() = 0;
  // Sends the events in order; returns once the compositor took them.
  virtual std::expected<void, std::string> send(std::span<const KeysymEvent> events) = 0;
};

// The desktop portal's RemoteDesktop keyboard. Asks the user at once, on its
// own thread (the portal shows a dialog), and returns without waiting for the
// answer. Where the portal can remember the grant (RemoteDesktop version 2
// and later), its restore token is kept in `token_file` (mode 0600) so the
// user is asked once. Ends its portal session when destroyed.
std::unique_ptr<KeySender> make_remote_desktop_keyboard(std::filesystem::path token_file);

// XTest on its own connection to the X server (an empty name: $DISPLAY);
// under Wayland it reaches XWayland's windows only.
std::expected<std::unique_ptr<KeySender>, std::string> make_xtest_keys(const std::string& display_name = {});

// The first of `senders` that is ready sends; when it fails, the next ready one.
std::unique_ptr<KeySender> first_ready_keys(std::vector<std::shared_ptr<KeySender>> senders);

}  // namespace ulo::platform
