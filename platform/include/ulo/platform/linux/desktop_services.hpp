#pragma once
// The one place that decides which platform services run on a Linux
// desktop: it probes what the session offers (the X server, the Wayland
// compositor's protocols, the desktop portal, the keyboard event devices),
// chooses each ability on its own, logs that choice once and opens the
// services that carry it out.

#include <filesystem>
#include <memory>

#include "ulo/platform/desktop_capabilities.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

struct DesktopServices {
  DesktopCapabilities capabilities;
  LiveGrants grants;                       // valid while the services live
  std::unique_ptr<DesktopInput> input;     // null: none can be opened
  std::unique_ptr<HotkeyService> hotkeys;  // null: the app binds no shortcut
};

// `remote_desktop_token` keeps the RemoteDesktop portal's grant between starts.
DesktopServices open_desktop_services(const std::filesystem::path& remote_desktop_token);

}  // namespace ulo::platform
