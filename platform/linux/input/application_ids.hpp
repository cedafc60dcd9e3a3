#pragma once
// Turning an X window's class into an application identifier: the built-in
// writing profiles' identifiers for the applications they are meant for, the
// desktop-file id where one is installed, else the window class itself.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ulo::platform::x11 {

struct WindowClass {
  std::string instance;  // WM_CLASS res_name, e.g. "slack"
  std::string name;      // WM_CLASS res_class, e.g. "Slack"
};

struct DesktopEntry {
  std::string id;  // e.g. "org.gnome.TextEditor"
  std::string name;
  std::string startup_wm_class;
};

// The applications of every `applications` folder under these data dirs
// (earlier folders win, as for the desktop's own menus).
std::vector<DesktopEntry> read_desktop_entries(const std::vector<std::filesystem::path>& data_dirs);
// $XDG_DATA_HOME then $XDG_DATA_DIRS, with their documented defaults.
std::vector<std::filesystem::path> xdg_data_dirs();

struct ApplicationId {
  std::string id;
  std::string name;
};

// `gtk_application_id` is the window's _GTK_APPLICATION_ID, when it has one.
ApplicationId identify_application(const WindowClass& window_class, const std::optional<std::string>& gtk_application_id,
                                   const std::vector<DesktopEntry>& entries);

// Whether the window class is a terminal emulator's (they paste with Ctrl+Shift+V).
bool is_terminal(const WindowClass& window_class);

}  // namespace ulo::platform::x11
