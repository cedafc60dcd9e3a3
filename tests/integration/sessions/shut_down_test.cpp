// Quitting while work is under way: the application's shut-down steps, in
// the order the start-up runs them, end every kind of running work at once.
// A step that waits for something it has already stopped hangs for good, so
// the test ends the process rather than wait for it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

#include "dictation_fixture.hpp"
#include "loopback_model_server.hpp"
#include "runtime/runtime.hpp"
#include "shortcuts/hotkey_dispatcher.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;

class ShutDownTest : public DictationFixture {
 protected:
  ShutDownTest() {
    ::setenv("ANTHROPIC_API_KEY", "sk-ant-test", 1);
    state().command_session.set_recogniser_source([this] { return recogniser; });
    command::Connection connection;
    connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
    state().command_session.set_connection(connection);
    state().settings.update([](VoiceSettings& settings) { settings.command_mode_enabled = true; });
    state().dispatcher.install(std::make_shared<app::HotkeyDispatcher>([](app::HotkeyEvent) {}));
  }
  ~ShutDownTest() override { ::unsetenv("ANTHROPIC_API_KEY"); }

  // The start-up's order (the page bridge would stop between the key loop
  // and the pools); how long it took.
  std::chrono::milliseconds quit() {
    const auto began = std::chrono::steady_clock::now();
    auto done = std::async(std::launch::async, [this] {
      state().stop_sessions();
      state().stop_key_loop();
      state().stop_pools();
    });
    if (done.wait_for(20s) != std::future_status::ready) {
      std::cerr << "the shut-down hangs\n";
      std::_Exit(EXIT_FAILURE);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  }

  LoopbackModelServer server;
};

TEST_F(ShutDownTest, WithADictationListening) {
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start());
  wait_for_blocks();
  EXPECT_LT(quit(), 1500ms);
  EXPECT_FALSE(state().dictation.start()) << "a dictation started after the shut-down";
  EXPECT_EQ(history_rows(), 0);
  EXPECT_TRUE(input->pasted().empty());
}

TEST_F(ShutDownTest, WithACommandSessionListening) {
  play(speech(1.0));
  ASSERT_TRUE(state().command_session.start());
  wait_for_blocks();
  EXPECT_LT(quit(), 1500ms);
  EXPECT_FALSE(state().command_session.start()) << "a command session started after the shut-down";
}

// The dictation ended while the focus was elsewhere: it waits for the
// origin's window to come back before pasting, and the user quits.
TEST_F(ShutDownTest, WithAFocusReturnPending) {
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start());
  wait_for_blocks();
  input->front = platform::FocusedApp{"org.gnome.Terminal", "Terminal", 9};
  input->polls_until_front = -1;
  ASSERT_TRUE(state().dictation.confirm());
  std::this_thread::sleep_for(300ms);  // the finish is waiting for the focus
  EXPECT_LT(quit(), 1500ms);
}

// Work the pool drops unrun at shut-down is not waited for, and work that
// throws is logged, not fatal.
TEST_F(ShutDownTest, BackgroundWorkThatThrowsOrIsDroppedIsNeverWaitedFor) {
  state().dictation.in_background([] { throw std::runtime_error("boom"); });
  std::promise<void> release;
  auto released = release.get_future().share();
  for (int index = 0; index < 80; ++index) state().dictation.in_background([released] { released.wait(); });
  std::thread([&release] {
    std::this_thread::sleep_for(200ms);
    release.set_value();
  }).detach();
  state().runtime.stop();  // drops what is still queued
  EXPECT_LT(quit(), 1500ms);
}

}  // namespace
}  // namespace ulo::testing_support
