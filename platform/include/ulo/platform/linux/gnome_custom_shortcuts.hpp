#pragma once
// GNOME's own shortcut settings (Settings › Keyboard › Custom Shortcuts):
// where GNOME gives no app a global shortcut, the user's desktop runs our
// commands. Entries are added next to the user's, never over them.

#include <expected>
#include <string>
#include <vector>

namespace ulo::platform {

struct CustomShortcut {
  std::string id;       // ours, e.g. "ulo-voice-toggle"; names the settings path
  std::string name;     // shown in GNOME's settings
  std::string command;  // what the desktop runs
  std::string binding;  // GTK accelerator, e.g. "<Super><Alt>d"
};

enum class CustomShortcutOutcome {
  added,     // a new entry in the user's list
  updated,   // our entry was there; its binding or command was set again
  unchanged, // our entry was there exactly so
  users,     // the user already runs this command from an entry of their own
};

struct CustomShortcutResult {
  std::string id;
  std::string binding;  // the one the desktop will answer to
  CustomShortcutOutcome outcome = CustomShortcutOutcome::added;
};

// Why nothing was written; the pages word each reason themselves.
struct CustomShortcutRefusal {
  enum class Why { unavailable, not_a_key, chosen_twice, taken };
  Why why = Why::unavailable;
  std::string binding;  // the binding at fault
  std::string other;    // the user's shortcut that already has it (taken)

  std::string message() const;  // for logs and the command line
};

// Whether GNOME's media-keys schemas are installed (they come with GNOME's
// settings daemon); without them there is nothing to add to.
bool gnome_custom_shortcuts_available();

// Adds or refreshes each shortcut in the session's settings (dconf, or what
// GSETTINGS_BACKEND names). Refused before any write when a binding is no
// accelerator or is taken by another of the user's custom shortcuts.
std::expected<std::vector<CustomShortcutResult>, CustomShortcutRefusal> add_gnome_custom_shortcuts(
    const std::vector<CustomShortcut>& shortcuts);

const char* outcome_name(CustomShortcutOutcome outcome);

}  // namespace ulo::platform
