#pragma once
// `desktop_shortcuts_add`: puts `ulo-voice toggle` and `ulo-voice
// command-toggle` in GNOME's custom shortcuts for the user, with the bindings
// they chose or ours, next to their own entries. Elsewhere it refuses: the
// pages show the command to bind by hand instead.

#include "commands/router.hpp"

namespace ulo::app {

// GNOME answers to these when the user chooses none; neither is one of
// GNOME 43's own.
inline constexpr const char* default_toggle_binding = "<Super><Alt>d";
inline constexpr const char* default_command_toggle_binding = "<Super><Alt>c";

void register_desktop_shortcut_commands(CommandRouter& router);

}  // namespace ulo::app
