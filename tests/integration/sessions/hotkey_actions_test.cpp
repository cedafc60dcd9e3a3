#include "app_hotkey_actions.hpp"
#include "shortcuts/hotkey_actions.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "dictation_fixture.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;
using app::HotkeyEvent;

class HotkeyActionsTest : public DictationFixture {
 protected:
  HotkeyActionsTest() {
    auto actions = std::make_shared<app::HotkeyActions>(hotkey_actions_of(state()));
    state().dispatcher.install(
        std::make_shared<app::HotkeyDispatcher>([actions](HotkeyEvent event) { actions->handle(event); }));
  }

  void set_mode(RecordMode mode) {
    state().settings.update([mode](VoiceSettings& settings) { settings.mode = mode; });
  }
  void send(HotkeyEvent event) { state().dispatcher.send(event); }
  bool wait_for_rows(std::int64_t rows) {
    for (int wait = 0; wait < 500; ++wait) {
      if (history_rows() >= rows) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
};

TEST_F(HotkeyActionsTest, HoldPressAndReleaseWithinMillisecondsRunOneDictation) {
  play(speech(1.0));
  send(HotkeyEvent::RecordPressed);
  send(HotkeyEvent::RecordReleased);
  ASSERT_TRUE(events.wait_for_state("idle"));
  const auto states = events.states();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], "listening");
  EXPECT_EQ(states[1], "processing");
  EXPECT_EQ(states[2], "done");
  EXPECT_FALSE(state().dictation.is_recording());
  EXPECT_TRUE(events.payloads("app:error").empty());
}

TEST_F(HotkeyActionsTest, ToggleIgnoresReleasesAndStopsOnTheNextPress) {
  set_mode(RecordMode::toggle);
  play(speech(1.0));
  send(HotkeyEvent::RecordPressed);
  send(HotkeyEvent::RecordReleased);
  wait_for_blocks();
  EXPECT_TRUE(state().dictation.is_recording());
  send(HotkeyEvent::RecordPressed);
  send(HotkeyEvent::RecordReleased);
  ASSERT_TRUE(wait_for_rows(1));
  EXPECT_EQ(input->pasted(), std::vector<std::string>{"bonjour"});
}

TEST_F(HotkeyActionsTest, PressWhileAPageDictationRunsIsRefusedAndReported) {
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  send(HotkeyEvent::RecordPressed);
  ASSERT_TRUE(events.wait_until([](const auto& all) {
    for (const auto& event : all) if (event.name == "app:error") return true;
    return false;
  }));
  const auto error = events.payloads("app:error").at(0);
  EXPECT_EQ(error["code"], "transcription");
  EXPECT_EQ(error["message"], "transcription error: a recording session is already in progress");
  EXPECT_TRUE(state().dictation.is_recording());
}

TEST_F(HotkeyActionsTest, ReleaseAfterAFailedStartDoesNothing) {
  recogniser = nullptr;
  send(HotkeyEvent::RecordPressed);
  send(HotkeyEvent::RecordReleased);
  ASSERT_TRUE(events.wait_for_state("error"));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events.states(), (std::vector<std::string>{"listening", "error"}));
  EXPECT_EQ(events.count("app:error"), 2u);  // the start's own report and the shortcut's
}

// AltGr typing: the hold that started the dictation turns out to be typing.
TEST_F(HotkeyActionsTest, InterruptedHoldCancelsWhatItStarted) {
  play(speech(1.0));
  send(HotkeyEvent::RecordPressed);
  send(HotkeyEvent::RecordInterrupted);
  ASSERT_TRUE(events.wait_for_state("idle"));
  state().dictation.shut_down();
  EXPECT_FALSE(state().dictation.is_recording());
  EXPECT_TRUE(input->pasted().empty());
  EXPECT_EQ(history_rows(), 0);
  EXPECT_EQ(state().overlay.state(), "idle");
}

TEST_F(HotkeyActionsTest, InterruptedToggleStopPressLeavesTheFinishedDictationAlone) {
  set_mode(RecordMode::toggle);
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  wait_for_blocks();
  send(HotkeyEvent::RecordPressed);  // stops the page's dictation
  send(HotkeyEvent::RecordInterrupted);
  ASSERT_TRUE(wait_for_rows(1));
  EXPECT_EQ(input->pasted(), std::vector<std::string>{"bonjour"});
}

}  // namespace
}  // namespace ulo::testing_support
