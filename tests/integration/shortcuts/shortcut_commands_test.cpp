/*
 * Checks which key codes the hotkey service holds after shortcuts are registered, both directly
 * through register_shortcuts and through the commands of the router. The direct tests pass both
 * shortcuts themselves; the command tests name at most one, and the other comes from the settings
 * that SetUp puts in place. The fixture's fake hotkey service lists the registered codes,
 * recording key first, and that list is the main evidence. A pass replaces the earlier
 * registrations, so a failed one can leave fewer keys than it found.
 */
#include <thread>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "settings/settings_store.hpp"
#include "shortcuts/registration.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::AppFixture;
using Codes = std::vector<std::string>;

// Every case first registers the pair F1 and F2, then runs the pass under test, so the expected
// list also proves that the old pair is gone, even when the new pass fails.
TEST(RegisterShortcuts, WhatStaysRegisteredInEachCase) {
  struct Case {
    std::string record;
    std::string command;
    bool enabled;
    // Key codes without modifiers, as FakeHotkeys compares them: `KeyK` refuses `Control+KeyK`.
    Codes refuse;
    std::string error;  // empty: success
    Codes registered;
  };
  // The recording shortcut survives a bad command shortcut: with `KeyK` refused, F19 stays
  // registered. A bad or refused recording shortcut leaves nothing registered. A disabled command
  // shortcut raises no error whatever its text, so `nonsense` succeeds. The collision check
  // ignores letter case here: `alt+f18` counts as `Alt+F18`.
  const std::vector<Case> cases{
      {"AltRight", "Control+Shift+KeyK", true, {}, "", {"AltRight", "KeyK"}},
      {"AltRight", "Control+Shift+KeyK", false, {}, "", {"AltRight"}},
      {"AltRight", "nonsense", false, {}, "", {"AltRight"}},
      {"Alt+F18", "alt+f18", true, {}, "Command shortcut `alt+f18` collides with the recording shortcut", {"F18"}},
      {"AltRight", "Control+", true, {}, "invalid command shortcut `Control+`: ", {"AltRight"}},
      {"Shift+Nope", "Control+KeyK", true, {}, "invalid record shortcut `Shift+Nope`: ", {}},
      {"F19", "Control+KeyK", true, {"F19"}, "register record `F19` failed: the key F19 is taken", {}},
      {"F19", "Control+KeyK", true, {"KeyK"}, "register command `Control+KeyK` failed: ", {"F19"}},
  };
  for (const auto& c : cases) {
    AppFixture fixture;
    // Set before the seeding call below; no case refuses F1 or F2, so that call still succeeds.
    fixture.hotkeys().refuse = c.refuse;
    ASSERT_TRUE(register_shortcuts(shortcut_services(fixture.state()), "F1", "F2", true).has_value());
    const auto result = register_shortcuts(shortcut_services(fixture.state()), c.record, c.command, c.enabled);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << c.record << " " << result.error().message();
    } else {
      ASSERT_FALSE(result.has_value()) << c.record;
      EXPECT_EQ(result.error().code(), "shortcut");
      // A substring is enough, since some expected texts stop before the detailed reason that
      // follows the colon.
      EXPECT_NE(result.error().message().find(c.error), std::string::npos) << result.error().message();
    }
    EXPECT_EQ(fixture.hotkeys().codes(), c.registered) << c.record << " / " << c.command;
  }
}

// Both threads run a full pass on the same services. Either may finish last, but the result must
// be one thread's whole pair: F1 with KeyB, or four codes at once, would mean that one pass had
// slipped in between the other's clearing and registering.
TEST(RegisterShortcuts, ConcurrentPassesNeverLeaveMoreThanOnePair) {
  AppFixture fixture;
  for (int round = 0; round < 50; ++round) {
    const auto shortcuts = shortcut_services(fixture.state());
    std::thread first([&] { (void)register_shortcuts(shortcuts, "F1", "Control+KeyA", true); });
    std::thread second([&] { (void)register_shortcuts(shortcuts, "F2", "Control+KeyB", true); });
    first.join();
    second.join();
    const auto codes = fixture.hotkeys().codes();
    ASSERT_TRUE(codes == (Codes{"F1", "KeyA"}) || codes == (Codes{"F2", "KeyB"})) << codes.size();
  }
}

class ShortcutCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hydrate_settings(fixture.state().stores, fixture.state().settings);
    auto settings = fixture.state().settings.get();
    settings.shortcut_record = "F18";
    settings.shortcut_command = "Control+KeyK";
    settings.command_mode_enabled = true;
    fixture.state().settings.replace(settings);
  }

  // There are two layers of failure. The outer one is the router's, for example a wrong argument
  // type, and is expected not to occur here; the inner Result is the command's own and is left for
  // the test to judge.
  Result<Json> call(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    return *outcome;
  }

  AppFixture fixture;
  // Built from the fixture's state, so it is declared after the fixture: members are initialised
  // in this order and destroyed in reverse.
  CommandRouter router = build_command_table(fixture.state());
};

// All cases run on one fixture. The second expects F18 again although the first registered F17,
// which shows that an argument counts for its own call and is not remembered.
TEST_F(ShortcutCommandsTest, EachCommandRegistersFromItsArgumentsAndTheCurrentSettingsWithoutSaving) {
  const auto before = fixture.state().settings.get();
  struct Case {
    std::string command;
    json args;
    Codes registered;
  };
  const std::vector<Case> cases{
      {"register_recording_shortcut", {{"shortcut", "F17"}}, {"F17", "KeyK"}},
      {"register_command_shortcut", {{"shortcut", "Alt+KeyJ"}, {"enabled", true}}, {"F18", "KeyJ"}},
      {"register_command_shortcut", {{"shortcut", "Alt+KeyJ"}, {"enabled", false}}, {"F18"}},
      {"unregister_recording_shortcut", json::object(), {}},
  };
  for (const auto& c : cases) {
    const auto result = call(c.command, c.args);
    ASSERT_TRUE(result.has_value()) << c.command << ": " << result.error().message();
    EXPECT_EQ(*result, Json(nullptr));
    EXPECT_EQ(fixture.hotkeys().codes(), c.registered) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(fixture.state().settings.get(), before);
}

TEST_F(ShortcutCommandsTest, StatusShowsWhatIsRegisteredAfterEachCommand) {
  struct Case {
    std::string command;
    json args;
    Json status;
  };
  // The order matters: hide_settings_window comes right after the unregistering, so its row shows
  // that it registers the pair from the settings again. The status gives whole shortcuts,
  // modifiers included, and null for what is not registered.
  const std::vector<Case> cases{
      {"register_recording_shortcut",
       {{"shortcut", "F17"}},
       {{"recording", "F17"}, {"command", "Control+KeyK"}, {"desktopKeys", nullptr}}},
      {"unregister_recording_shortcut",
       json::object(),
       {{"recording", nullptr}, {"command", nullptr}, {"desktopKeys", nullptr}}},
      {"hide_settings_window",
       json::object(),
       {{"recording", "F18"}, {"command", "Control+KeyK"}, {"desktopKeys", nullptr}}},
      {"register_command_shortcut",
       {{"shortcut", "Alt+KeyJ"}, {"enabled", false}},
       {{"recording", "F18"}, {"command", nullptr}, {"desktopKeys", nullptr}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(call(c.command, c.args).has_value()) << c.command;
    EXPECT_EQ(call("shortcuts_status").value(), c.status) << c.command;
  }
}

// Where the desktop owns the keys, the status shows the ones it fires: a
// key changed in our settings is not one of them.
TEST_F(ShortcutCommandsTest, StatusShowsTheKeysADesktopHolds) {
  // The desktop reports a dictation key and no command key; the missing one must come out as null,
  // not be left out of the object.
  fixture.state().platform.grants.desktop_keys = [] {
    return platform::DesktopKeys{.dictation = "Ctrl+Alt+F", .command = std::nullopt};
  };
  ASSERT_TRUE(call("register_recording_shortcut", {{"shortcut", "F17"}}).has_value());
  EXPECT_EQ(call("shortcuts_status").value(),
            (Json{{"recording", "F17"},
                  {"command", "Control+KeyK"},
                  {"desktopKeys", {{"dictation", "Ctrl+Alt+F"}, {"command", nullptr}}}}));
}

TEST_F(ShortcutCommandsTest, KeysThatTypeAreRefusedInFrenchAndNothingChanges) {
  // Puts a known pair in place, F18 from the argument and KeyK from the settings, so the loop can
  // tell that a refusal leaves it alone.
  ASSERT_TRUE(call("register_recording_shortcut", {{"shortcut", "F18"}}).has_value());
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"register_recording_shortcut", {{"shortcut", "KeyQ"}}},
           {"register_recording_shortcut", {{"shortcut", "Digit1"}}},
           {"register_command_shortcut", {{"shortcut", "Space"}, {"enabled", true}}},
       }) {
    const auto result = call(command, args);
    ASSERT_FALSE(result.has_value()) << args.dump();
    // The code differs from the `shortcut` of registration errors, and so does the effect: this
    // refusal keeps the old pair registered, where a failed registration loses it.
    EXPECT_EQ(result.error().code(), "settings");
    EXPECT_NE(result.error().message().find("ne s'écrirait plus dans aucune application"), std::string::npos);
    EXPECT_EQ(fixture.hotkeys().codes(), (Codes{"F18", "KeyK"})) << args.dump();
  }
  EXPECT_TRUE(call("register_command_shortcut", {{"shortcut", "Space"}, {"enabled", false}}).has_value())
      << "a disabled command shortcut is not registered, so not refused";
}

TEST_F(ShortcutCommandsTest, ErrorsAreTheRegistrationErrors) {
  const auto collision = call("register_recording_shortcut", {{"shortcut", "control+keyk"}});
  ASSERT_FALSE(collision.has_value());
  EXPECT_EQ(collision.error().code(), "shortcut");
  // The empty list fits a rejected recording shortcut; a collision, as in the first table, would
  // have left the recording key registered.
  EXPECT_EQ(fixture.hotkeys().codes(), Codes{}) << "the record shortcut `control+keyk` is not valid";

  // Goes to the router directly, because `call` would report the outer error as a test failure.
  // The text `yes` is not converted to a boolean.
  const auto wrong_type = router.invoke("register_command_shortcut", {{"shortcut", "F2"}, {"enabled", "yes"}});
  ASSERT_FALSE(wrong_type.has_value());
  EXPECT_EQ(wrong_type.error().message, "command `register_command_shortcut`: invalid argument `enabled`: expected a boolean");
}

}  // namespace
}  // namespace ulo::app
