/*
 * Checks where the overlay panel is placed and how its state follows successive dictations, using
 * a headless shell that records what would happen to real windows. Surfacing the overlay returns
 * an epoch, and later state changes and dismissals pass it back, which ties them to the dictation
 * that began them. Once a newer surfacing or a hide has ended that epoch, writes that carry it
 * have no effect. Some effects arrive after a delay, so several tests sleep or wait on recorded
 * events. The window commands are run through the router.
 */
#include "overlay/overlay_ctl.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "app_fixture.hpp"
#include "event_recorder.hpp"
#include "overlay/placement.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;
using platform::Monitor;
using platform::Point;
using platform::Rect;

struct CornerCase {
  const char* name;
  OverlayPosition position;
  Point expected;
};

class OverlayCorner : public testing::TestWithParam<CornerCase> {};

// A 2880×1800 monitor and a 960×440 panel.
TEST_P(OverlayCorner, PlacesThePanelByTheSetting) {
  // The expected corners follow from margins of 24 at the side and 80 at the top or bottom. Bottom
  // right: x = 2880 - 960 - 24 = 1896 and y = 1800 - 440 - 80 = 1280. Centred: x = (2880 - 960) /
  // 2 = 960. The notch position has no top margin, so y is 0.
  const auto corner = app::overlay_corner(Rect{0, 0, 2880, 1800}, {960, 440}, GetParam().position);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(*corner, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Overlay, OverlayCorner,
                         testing::Values(CornerCase{"BottomRight", OverlayPosition::bottom_right, {1896, 1280}},
                                         CornerCase{"BottomCenter", OverlayPosition::bottom_center, {960, 1280}},
                                         CornerCase{"TopCenter", OverlayPosition::top_center, {960, 80}},
                                         CornerCase{"Notch", OverlayPosition::notch, {960, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayCornerTest, CustomHasNoCornerAndNegativeSizesCountAsZero) {
  EXPECT_FALSE(app::overlay_corner(Rect{0, 0, 100, 100}, {10, 10}, OverlayPosition::custom).has_value());
  // The monitor width of -5 and the panel width of -10 both become 0, so x stays at the monitor's
  // left edge, 100. The heights are valid and give y = 50 + 300 - 20 - 80 = 250.
  EXPECT_EQ(app::overlay_corner(Rect{100, 50, -5, 300}, {-10, 20}, OverlayPosition::bottom_center),
            (Point{100, 50 + 300 - 20 - 80}));
}

class OverlayTest : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  app::AppState& state() { return app.state(); }
  // The cast is unchecked: it holds only as long as the fixture's platform is built with the
  // headless shell.
  platform::HeadlessShell& shell() { return static_cast<platform::HeadlessShell&>(*state().platform.shell); }
  app::OverlayCtl& overlay() { return state().overlay; }
  void set_position(OverlayPosition position) {
    state().settings.update([position](VoiceSettings& settings) { settings.overlay_position = position; });
  }
  // Runs a command without arguments and expects both the router and the command to succeed. On a
  // failure it returns null, so the test goes on to its own checks.
  Json invoke(const std::string& name) {
    auto outcome = router.invoke(name, Json::object());
    EXPECT_TRUE(outcome.has_value() && outcome->has_value());
    return outcome && *outcome ? **outcome : Json();
  }
  // Must stay first: the recorder and the router below are both initialised from its state.
  AppFixture app;
  EventRecorder events{app.state().events};
  app::CommandRouter router = app::build_command_table(state());
};

TEST_F(OverlayTest, StaleDismissalIsDroppedWhenANewerDictationSurfaced) {
  const auto first = overlay().surface_overlay();
  overlay().set_overlay_state(first, "done");
  // Due after 50 ms, but the second surfacing comes first and moves the epoch on by one. The 200
  // ms sleep lets the old dismissal come due and find that its epoch is no longer current.
  overlay().schedule_overlay_dismissal(first, 50ms);
  const auto second = overlay().surface_overlay();
  overlay().set_overlay_state(second, "listening");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(overlay().epoch(), second);
  EXPECT_EQ(overlay().state(), "listening");
  EXPECT_TRUE(shell().is_interactive("overlay"));
}

TEST_F(OverlayTest, HideDuringADictationGoesIdleAndDropsItsLaterWrites) {
  const auto epoch = overlay().surface_overlay();
  overlay().set_overlay_state(epoch, "listening");
  EXPECT_TRUE(shell().is_interactive("overlay"));
  invoke("hide_overlay_window");
  EXPECT_EQ(overlay().state(), "idle");
  EXPECT_FALSE(shell().is_interactive("overlay"));
  // No newer dictation has surfaced, so it is the hide itself that must make this epoch stale. The
  // recorded states prove it: processing is never announced, and idle is announced once.
  overlay().set_overlay_state(epoch, "processing");
  overlay().dismiss_overlay(epoch);
  EXPECT_EQ(overlay().state(), "idle");
  EXPECT_EQ(events.states(), (std::vector<std::string>{"listening", "idle"}));
}

TEST_F(OverlayTest, SurfacesOnTheMonitorUnderThePointer) {
  set_position(OverlayPosition::top_center);
  shell().set_monitors({Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, Monitor{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}}});
  // x = 2500 lies on the second monitor, which spans 1920 to 4480. The panel is 480 wide there, so
  // its centred x is 1920 + 1040 = 2960.
  shell().set_pointer(Point{2500, 700});
  overlay().surface_overlay();
  EXPECT_EQ(shell().window_position("overlay"), (Point{1920 + (2560 - 480) / 2, 80}));
  EXPECT_TRUE(shell().is_visible("overlay"));
  shell().set_pointer(std::nullopt);  // the window's own monitor then
  set_position(OverlayPosition::bottom_right);
  overlay().reposition_overlay();
  // With no pointer to go by, the panel stays on the second monitor: x = 3976 and y = 1440 - 220 -
  // 80 = 1140.
  EXPECT_EQ(shell().window_position("overlay"), (Point{1920 + 2560 - 480 - 24, 1440 - 220 - 80}));
}

TEST_F(OverlayTest, CustomPositionNeverMoves) {
  set_position(OverlayPosition::custom);
  // A spot that none of the computed placements would give, so a move by any of the three calls
  // below would show.
  ASSERT_TRUE(shell().set_window_position("overlay", {333, 444}));
  overlay().warm_overlay();
  overlay().surface_overlay();
  overlay().reposition_overlay();
  EXPECT_EQ(shell().window_position("overlay"), (Point{333, 444}));
}

TEST_F(OverlayTest, WarmOverlayLeavesItShownIdleAndClickThrough) {
  overlay().warm_overlay();
  EXPECT_TRUE(shell().is_visible("overlay"));
  EXPECT_FALSE(shell().is_interactive("overlay"));
  // This test sets no position, and the panel lands at x = 720 on the top edge, which is the notch
  // placement.
  EXPECT_EQ(shell().window_position("overlay"), (Point{(1920 - 480) / 2, 0}));
  EXPECT_EQ(invoke("overlay_current_state"), "idle");
}

TEST_F(OverlayTest, PreviewShowsListeningThenDismissesItself) {
  invoke("overlay_preview");
  EXPECT_EQ(overlay().state(), "listening");
  // Nothing dismisses the preview from here; idle has to arrive by itself within the four seconds.
  ASSERT_TRUE(events.wait_for_state("idle", 4s));
}

TEST_F(OverlayTest, SurfacingResendsTheStateForALatePage) {
  const auto epoch = overlay().surface_overlay();
  overlay().set_overlay_state(epoch, "listening");
  // The state is set once, yet at least two events must arrive. The repeat must carry the state
  // current when it is sent, not the one from the moment of surfacing.
  ASSERT_TRUE(events.wait_until([](const auto& all) { return all.size() >= 2; }, 1s));
  for (const auto& payload : events.payloads("recording:state")) EXPECT_EQ(payload["state"], "listening");
}

TEST_F(OverlayTest, ASilentPageIsReloadedAtTheNextSurfacing) {
  auto now = std::chrono::steady_clock::now();
  // The clock reads this local variable by reference, so the test can jump 11 seconds ahead
  // without waiting for them.
  overlay().set_clock([&now] { return now; });
  overlay().surface_overlay();
  // The sleeps are real time, unlike the clock above, and leave room for delayed work. The first
  // one shows that a page is not reloaded right after its first surfacing.
  std::this_thread::sleep_for(900ms);
  EXPECT_TRUE(shell().scripts_run("overlay").empty());
  now += 11s;
  overlay().surface_overlay();
  std::this_thread::sleep_for(900ms);
  EXPECT_EQ(shell().scripts_run("overlay"), std::vector<std::string>{"window.location.reload()"});
}

TEST_F(OverlayTest, WindowCommandsShowHideAndReportMissingWindows) {
  invoke("show_settings_window");
  EXPECT_TRUE(shell().is_visible("settings"));
  EXPECT_TRUE(shell().has_focus());
  invoke("hide_settings_window");
  EXPECT_FALSE(shell().is_visible("settings"));
  const auto metrics = invoke("overlay_notch_metrics");
  // A screen without a notch still reports a width, 200, beside the flag.
  EXPECT_EQ(metrics["hasNotch"], false);
  EXPECT_EQ(metrics["width"], 200);
}

TEST_F(OverlayTest, DrawnPartsReachTheOverlayWindowAndMalformedOnesAreRefused) {
  // The second part has no radius, which then counts as 0, and a negative x, which is allowed.
  const auto parts = Json::parse(R"([{"x": 214, "y": 203, "width": 52, "height": 9, "radius": 4},
                                      {"x": -3, "y": 0, "width": 90, "height": 14}])");
  // Goes to the router directly, because the invoke helper above sends no arguments.
  auto outcome = router.invoke("overlay_drawn_parts", Json{{"parts", parts}});
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ(shell().drawn_parts("overlay"),
            (std::vector<platform::DrawnPart>{{{214, 203, 52, 9}, 4}, {{-3, 0, 90, 14}, 0}}));

  const std::vector<std::pair<const char*, const char*>> refused = {
      {"not an array", R"({"x": 0})"},
      {"fractional pixels", R"([{"x": 0.5, "y": 0, "width": 10, "height": 10}])"},
      {"a missing height", R"([{"x": 0, "y": 0, "width": 10}])"},
      {"a negative width", R"([{"x": 0, "y": 0, "width": -1, "height": 10}])"},
      {"beyond any screen", R"([{"x": 0, "y": 0, "width": 99999, "height": 10}])"},
      {"a negative radius", R"([{"x": 0, "y": 0, "width": 10, "height": 10, "radius": -2}])"},
  };
  for (const auto& [name, text] : refused) {
    const auto rejected = router.invoke("overlay_drawn_parts", Json{{"parts", Json::parse(text)}});
    // The outer result is the one that fails: malformed arguments are turned down as a router
    // error, not as the command's own.
    EXPECT_FALSE(rejected.has_value()) << name;
  }
  Json too_many = Json::array();
  // Each of these parts is valid by itself, so the number of them, 17, is the only reason for the
  // refusal.
  for (int i = 0; i < 17; ++i) too_many.push_back({{"x", i}, {"y", 0}, {"width", 1}, {"height", 1}});
  EXPECT_FALSE(router.invoke("overlay_drawn_parts", Json{{"parts", too_many}}).has_value());
  // The two parts accepted at the start are still in place, so a refused call replaces nothing.
  EXPECT_EQ(shell().drawn_parts("overlay").size(), 2u);
}

}  // namespace
}  // namespace ulo::testing_support
