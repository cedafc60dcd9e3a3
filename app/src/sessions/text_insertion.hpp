#pragma once
// Dictated text into the application that has the focus.

#include <cstdint>
#include <string>

#include "sessions/session_ports.hpp"

namespace ulo::app {

// Pastes `text` where the focus is, unless one of our own windows has it;
// either failure is reported on `events` ("app:error"). Blocking.
void paste_dictated(DesktopAccess& desktop, EventBus& events, const std::string& text, std::uint32_t typing_delay_ms);

}  // namespace ulo::app
