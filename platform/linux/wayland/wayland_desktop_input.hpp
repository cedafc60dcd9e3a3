#pragma once
// The Wayland input over a connected session, with what it borrows where
// the compositor lacks a protocol.

#include <memory>

#include "session.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/linux/key_sender.hpp"

namespace ulo::platform::wayland {

struct Fallbacks {
  // The chords, without a virtual keyboard.
  std::shared_ptr<KeySender> chords;
  // Focus without the window list, typing without a virtual keyboard: its
  // clipboard stays unused.
  std::unique_ptr<DesktopInput> xwayland;
};

// The clipboard through data control: `session` must offer it.
std::unique_ptr<DesktopInput> make_desktop_input(std::unique_ptr<Session> session, Fallbacks fallbacks);

}  // namespace ulo::platform::wayland
