/*
 * Covers the tray panel from arithmetic to behaviour. Free functions work out the position from
 * the icon, the panel's width, the scale and the monitor; TrayPanel then shows and hides the
 * window on a headless shell. The time of each click is passed in, so the delays are tested
 * without waiting.
 */
#include <gtest/gtest.h>

#include "desktop/tray_panel.hpp"
#include "desktop/tray_panel_placement.hpp"
#include "ulo/platform/headless/headless_shell.hpp"

namespace ulo::app {
namespace {

using platform::Monitor;
using platform::Point;
using platform::Rect;

struct PlacementCase {
  const char* name;
  TrayPanelGeometry geometry;
  Point expected;
};

class TrayPanelPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The panel is centred on the icon, 4 points below it: for an icon at 900, 24 wide, x is 900 + 12
// - 150 = 762 and y is 24 + 4 = 28.
TEST_P(TrayPanelPlacement, CentresUnderTheIconInsideTheMonitor) {
  EXPECT_EQ(tray_panel_position(GetParam().geometry), GetParam().expected);
}

// At the right edge x is limited to 1920 - 300 - 8 = 1612. Margins grow with the scale: at 2 the
// limit is 3840 - 600 - 16 = 3224. An unknown width counts as 300 points, 600 pixels at scale 2.
// -160.5 rounds to -161. On the narrow monitor the right limit would be -108, so the left margin
// of 8 takes precedence.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayPanelPlacement,
    ::testing::Values(
        PlacementCase{"centred", {{900, 0, 24, 24}, 300, 1.0, Rect{0, 0, 1920, 1080}}, {762, 28}},
        PlacementCase{"right_edge_keeps_8_points", {{1896, 0, 24, 24}, 300, 1.0, Rect{0, 0, 1920, 1080}}, {1612, 28}},
        PlacementCase{"left_edge_keeps_8_points", {{0, 0, 24, 24}, 300, 1.0, Rect{0, 0, 1920, 1080}}, {8, 28}},
        PlacementCase{"second_monitor", {{3820, 0, 24, 30}, 300, 1.0, Rect{1920, 0, 1920, 1080}}, {3532, 34}},
        PlacementCase{"unknown_width_at_scale_2", {{1000, 0, 48, 48}, std::nullopt, 2.0, std::nullopt}, {724, 56}},
        PlacementCase{"scale_2_margins", {{3800, 0, 48, 48}, 600, 2.0, Rect{0, 0, 3840, 2160}}, {3224, 56}},
        PlacementCase{"halves_round_away_from_zero", {{-11, 0, 1, 0}, 300, 1.0, std::nullopt}, {-161, 4}},
        PlacementCase{"narrow_monitor_left_margin_wins", {{100, 0, 24, 24}, 300, 1.0, Rect{0, 0, 200, 600}}, {8, 28}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayCorner, FollowsTheDesktopPanel) {
  // The strip between frame and work area is the desktop's panel: 32 high at the top here, so the
  // corner takes that height and starts at 1920 - 24 = 1896.
  const Monitor top_bar{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}, 1.0};
  EXPECT_EQ(tray_corner(top_bar), (Rect{1896, 0, 24, 32}));
  const Monitor bottom_bar{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
  EXPECT_EQ(tray_corner(bottom_bar), (Rect{1896, 1040, 24, 40}));
  // Without a strip the corner is a square of 24 points, 48 pixels at scale 2, at 1920 + 1920 - 48
  // = 3792.
  const Monitor no_panel{{1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, 2.0};
  EXPECT_EQ(tray_corner(no_panel), (Rect{3792, 0, 48, 48}));
}

TEST(TrayCorner, PanelAtTheBottomOpensAboveTheIcon) {
  const Monitor bottom_bar{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
  const Rect icon = tray_corner(bottom_bar);
  const Point below = tray_panel_position({icon, 300, 1.0, bottom_bar.frame});
  // Below the icon the panel would start at 1040 + 40 + 4 = 1084, outside the monitor. Above it,
  // the top is 1040 - 344 - 4 = 692; x does not change.
  EXPECT_EQ(keep_above_bottom_panel(below, icon, 344, bottom_bar, 1.0), (Point{1612, 692}));
  const Point fits{100, 28};
  EXPECT_EQ(keep_above_bottom_panel(fits, icon, 344, bottom_bar, 1.0), fits);
}

// shell comes before tray, which is built on it. Tests add offsets to start instead of sleeping.
class TrayPanelToggle : public ::testing::Test {
 protected:
  using Clock = TrayPanel::Clock;
  platform::HeadlessShell shell{platform::application_windows()};
  TrayPanel tray{shell};
  Clock::time_point start = Clock::now();
  Rect icon{1896, 0, 24, 24};
};

TEST_F(TrayPanelToggle, SecondClickCloses) {
  tray.toggle(icon, start);
  EXPECT_TRUE(shell.is_visible("tray-panel"));
  EXPECT_EQ(shell.window_position("tray-panel").value(), (Point{1612, 28}));
  tray.toggle(icon, start + std::chrono::seconds(1));
  EXPECT_FALSE(shell.is_visible("tray-panel"));
}

// Hiding by a click elsewhere blocks reopening for 250 ms, so one click that both hides the panel
// and hits the icon does not bring it straight back. At 249 ms the toggle is ignored; at exactly
// 250 ms it opens.
TEST_F(TrayPanelToggle, ClickElsewhereHidesAndGuardsTheReopen) {
  tray.toggle(icon, start);
  tray.clicked_elsewhere(start + std::chrono::seconds(1));
  EXPECT_FALSE(shell.is_visible("tray-panel"));
  tray.toggle(icon, start + std::chrono::seconds(1) + std::chrono::milliseconds(249));
  EXPECT_FALSE(shell.is_visible("tray-panel"));
  tray.toggle(icon, start + std::chrono::seconds(1) + std::chrono::milliseconds(250));
  EXPECT_TRUE(shell.is_visible("tray-panel"));
}

TEST_F(TrayPanelToggle, WithoutAnIconItOpensInTheTrayCorner) {
  tray.toggle(std::nullopt, start);
  // The same place as for the icon at 1896, since the corner also lies at the right edge and is 24
  // high.
  EXPECT_EQ(shell.window_position("tray-panel").value(), (Point{1612, 28}));
}

TEST_F(TrayPanelToggle, OpenSettingsHidesThePanel) {
  tray.toggle(icon, start);
  tray.open_settings();
  EXPECT_FALSE(shell.is_visible("tray-panel"));
  EXPECT_TRUE(shell.is_visible("settings"));
  // Showing the settings window is not enough: it must also take the focus.
  EXPECT_TRUE(shell.has_focus());
}

}  // namespace
}  // namespace ulo::app
