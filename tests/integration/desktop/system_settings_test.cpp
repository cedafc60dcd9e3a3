/*
 * Checks the two lookups that decide which outside program to start: the command line for a
 * settings panel, and the candidates for a sample application. Nothing is launched. The installed
 * programs come from a set in each case, so the results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <set>

#include "desktop/system_settings.hpp"

namespace ulo::app {
namespace {

using Command = std::optional<std::vector<std::string>>;

struct PanelCase {
  const char* name;
  std::string pane;
  std::string desktop;
  std::set<std::string> installed;
  Command expected;
};

class SettingsPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(SettingsPanel, OpensTheDesktopsOwnPanel) {
  const auto& c = GetParam();
  // The lookup learns what is installed only through this predicate, which looks in the case's own
  // set.
  const auto installed = [&](const std::string& program) { return c.installed.contains(program); };
  EXPECT_EQ(settings_panel_command(c.pane, c.desktop, installed), c.expected);
}

using V = std::vector<std::string>;

// The desktop may be a list separated by colons, as in ubuntu:GNOME, where one known name is
// enough. kde_keyboard has both programs installed, so there the desktop decides; plasma_5 has
// only the older name and falls back to it. On an unknown desktop, what is installed decides. No
// value means that there is no panel to open, which is also the answer for a misspelt pane.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPanel,
    ::testing::Values(
        PanelCase{"gnome_microphone", "microphone", "GNOME", {"gnome-control-center"}, V{"gnome-control-center", "sound"}},
        PanelCase{"ubuntu_session", "accessibility", "ubuntu:GNOME", {"gnome-control-center"},
                  V{"gnome-control-center", "universal-access"}},
        PanelCase{"kde_keyboard", "input-monitoring", "KDE", {"systemsettings", "gnome-control-center"},
                  V{"systemsettings", "kcm_keyboard"}},
        PanelCase{"plasma_5", "microphone", "KDE", {"systemsettings5"}, V{"systemsettings5", "kcm_pulseaudio"}},
        PanelCase{"xfce_sound", "microphone", "XFCE", {"pavucontrol"}, V{"pavucontrol", "--tab=4"}},
        PanelCase{"xfce_accessibility", "accessibility", "XFCE", {"xfce4-accessibility-settings"},
                  V{"xfce4-accessibility-settings"}},
        PanelCase{"other_desktop_uses_what_is_installed", "microphone", "openbox", {"gnome-control-center"},
                  V{"gnome-control-center", "sound"}},
        PanelCase{"nothing_installed", "microphone", "GNOME", {}, std::nullopt},
        PanelCase{"capitalised_pane_is_unknown", "Microphone", "GNOME", {"gnome-control-center"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleApps, OnlyTheTwoOnboardingApps) {
  // The candidates are ordered, so the first and the last are checked and not just their presence.
  EXPECT_EQ(sample_app("textedit")->candidates.front(), "gnome-text-editor");
  EXPECT_EQ(sample_app("notes")->candidates.front(), "gnote");
  // Without a notes application, a text editor serves.
  EXPECT_EQ(sample_app("notes")->candidates.back(), sample_app("textedit")->candidates.back());
  // Names match by exact spelling, capitals included.
  EXPECT_FALSE(sample_app("TextEdit").has_value());
  EXPECT_FALSE(sample_app("calculator").has_value());
}

}  // namespace
}  // namespace ulo::app
