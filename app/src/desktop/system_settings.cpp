/*
 * Chooses which desktop program to start for a permission pane or for a first dictation.
 * settings_panel_command walks the panels table twice, first for the current desktop and then for
 * the others, and command_of turns an entry into a program with its arguments if that program is
 * installed. Nothing is started here: the caller receives the argument list, or for sample_app a
 * list of candidates to look up itself.
 */
#include "desktop/system_settings.hpp"

#include <array>

namespace ulo::app {
namespace {

// One settings program and its argument for each pane. Table order is the order of preference, so
// systemsettings is tried before systemsettings5. The XFCE entry leaves its fields empty because
// command_of branches away before reading them.
struct PanelCommands {
  std::string_view desktop;  // as in XDG_CURRENT_DESKTOP
  std::string_view program;
  std::string_view microphone;
  std::string_view accessibility;
  std::string_view input_monitoring;
};

// Accessibility stands for synthesised input and input monitoring for the
// keyboard (global shortcuts), the two things the X server governs.
constexpr std::array<PanelCommands, 4> panels{{
    {"GNOME", "gnome-control-center", "sound", "universal-access", "keyboard"},
    {"KDE", "systemsettings", "kcm_pulseaudio", "kcm_access", "kcm_keyboard"},
    {"KDE", "systemsettings5", "kcm_pulseaudio", "kcm_access", "kcm_keyboard"},
    {"XFCE", "", "", "", ""},
}};

// Xfce has one program per panel rather than a panel argument.
std::optional<std::vector<std::string>> xfce_command(std::string_view pane, const ProgramLookup& installed) {
  // Any pane other than the first two gets the keyboard program, which relies on
  // settings_panel_command having refused unknown panes.
  const std::string program = pane == "microphone"      ? "pavucontrol"
                              : pane == "accessibility" ? "xfce4-accessibility-settings"
                                                        : "xfce4-keyboard-settings";
  const std::vector<std::string> args = pane == "microphone" ? std::vector<std::string>{program, "--tab=4"}
                                                             : std::vector<std::string>{program};
  if (installed(program)) return args;
  return std::nullopt;
}

std::optional<std::vector<std::string>> command_of(const PanelCommands& panel, std::string_view pane,
                                                   const ProgramLookup& installed) {
  if (panel.desktop == "XFCE") return xfce_command(pane, installed);
  if (!installed(std::string(panel.program))) return std::nullopt;
  const std::string_view argument = pane == "microphone"      ? panel.microphone
                                    : pane == "accessibility" ? panel.accessibility
                                                              : panel.input_monitoring;
  return std::vector<std::string>{std::string(panel.program), std::string(argument)};
}

// Compares whole colon-separated elements, with case. For "ubuntu:GNOME" the first turn compares
// "ubuntu", the second "GNOME", which matches. An empty value matches nothing.
bool desktop_matches(std::string_view current, std::string_view desktop) {
  while (!current.empty()) {
    const auto colon = current.find(':');
    if (current.substr(0, colon) == desktop) return true;
    current = colon == std::string_view::npos ? std::string_view() : current.substr(colon + 1);
  }
  return false;
}

}  // namespace

bool known_permission_pane(std::string_view pane) {
  return pane == "microphone" || pane == "accessibility" || pane == "input-monitoring";
}

std::optional<std::vector<std::string>> settings_panel_command(std::string_view pane, std::string_view desktop,
                                                               const ProgramLookup& installed) {
  if (!known_permission_pane(pane)) return std::nullopt;
  // The first pass takes the entries that match the desktop, the second those that do not, so no
  // entry is tried twice. On XFCE with only gnome-control-center installed, "microphone" finds no
  // pavucontrol in the first pass and yields gnome-control-center with "sound" in the second.
  for (const bool current_desktop_only : {true, false}) {
    for (const auto& panel : panels) {
      if (current_desktop_only != desktop_matches(desktop, panel.desktop)) continue;
      if (auto command = command_of(panel, pane, installed)) return command;
    }
  }
  return std::nullopt;
}

std::optional<SampleApp> sample_app(std::string_view name) {
  static const std::vector<std::string> editors{"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                                "xed", "pluma", "featherpad", "leafpad"};
  if (name == "textedit") return SampleApp{"l'éditeur de texte", editors};
  if (name == "notes") {
    std::vector<std::string> notes{"gnote", "tomboy-ng", "xpad", "kjots"};
    // The editors follow the notes programs, so a desktop without a notes application can still
    // offer a place to type.
    notes.insert(notes.end(), editors.begin(), editors.end());
    return SampleApp{"Notes", notes};
  }
  return std::nullopt;
}

}  // namespace ulo::app
