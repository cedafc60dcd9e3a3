#pragma once
// The desktop programs behind the permission commands: the settings panel
// of each permission on GNOME, KDE Plasma and Xfce, and the text editor and
// notes application the onboarding opens for a first dictation.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::app {

// Whether a program is installed (looked up in PATH).
using ProgramLookup = std::function<bool(const std::string& program)>;

// The permission panes the pages may ask for.
bool known_permission_pane(std::string_view pane);

// The command that opens `pane` in the settings of the current desktop
// (XDG_CURRENT_DESKTOP, colon-separated), else of any installed desktop;
// nothing when no settings program is installed.
std::optional<std::vector<std::string>> settings_panel_command(std::string_view pane, std::string_view desktop,
                                                               const ProgramLookup& installed);

struct SampleApp {
  std::string name;     // shown in errors
  std::vector<std::string> candidates;  // programs, in order of preference
};

// "textedit" and "notes"; nothing for any other name.
std::optional<SampleApp> sample_app(std::string_view name);

}  // namespace ulo::app
