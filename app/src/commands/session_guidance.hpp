#pragma once
// `permissions_guidance`: what kind of desktop session this is and how far
// paste and shortcuts reach in it, so that the pages give advice the user
// can follow (on Wayland some "permissions" are no setting at all).

#include <string>
#include <string_view>

#include "commands/router.hpp"
#include "ulo/platform/desktop_capabilities.hpp"

namespace ulo::app {

// "gnome", "kde", "wlroots" (Sway, Hyprland, river...) or "other", from
// XDG_CURRENT_DESKTOP (colon-separated).
std::string desktop_family(std::string_view current_desktop);

// This program as a desktop's shortcut settings can run it.
std::string program_path();

// What the desktop allows as chosen at start, and the grants read at each call.
struct SessionGuidanceContext {
  const platform::DesktopCapabilities& capabilities;
  const platform::LiveGrants& grants;
};

void register_session_guidance_commands(CommandRouter& router, SessionGuidanceContext context);

}  // namespace ulo::app
