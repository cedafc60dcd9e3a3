#pragma once
// An application with a scripted recogniser, a scriptable desktop and a
// microphone that plays prepared audio as fast as it is read.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app_fixture.hpp"
#include "audio_signals.hpp"
#include "event_recorder.hpp"
#include "fake_desktop_input.hpp"
#include "scripted_recogniser.hpp"
#include "file_audio_host.hpp"

namespace ulo::testing_support {

// Speech-like tone and silence, in seconds.
inline std::vector<float> speech(double seconds) {
  return test::sine(220.0, 16'000.0, static_cast<std::size_t>(seconds * 16'000), 0.3);
}
inline std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * 16'000), 0.0f);
}
inline std::vector<float> operator+(std::vector<float> first, const std::vector<float>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class DictationFixture : public testing::Test {
 protected:
  DictationFixture() {
    auto fake = std::make_unique<FakeDesktopInput>();
    input = fake.get();
    input->front = platform::FocusedApp{"com.apple.mail", "Mail", 7};
    state().platform.input = std::move(fake);
    state().dictation.set_recogniser_source([this] { return recogniser; });
    state().settings.update([](VoiceSettings& settings) { settings.cleanup_enabled = false; });
  }
  ~DictationFixture() override { state().dictation.shut_down(); }

  app::AppState& state() { return app.state(); }

  // The default microphone plays `samples` once, then stays silent.
  void play(const std::vector<float>& samples) {
    platform::VirtualInput device;
    device.name = "micro";
    device.config = {1, 16'000, platform::SampleFormat::F32};
    device.bytes = platform::encode_samples(samples, platform::SampleFormat::F32);
    blocks_played = events.count("audio:volume") + samples.size() / 1'600;
    state().platform.audio = std::make_shared<platform::FileAudioHost>(
        std::vector<platform::VirtualInput>{std::move(device)}, 0);
  }

  // Waits until every block played since play() has been metered.
  void wait_for_blocks() {
    ASSERT_TRUE(events.wait_until([&](const auto& all) {
      std::size_t volumes = 0;
      for (const auto& event : all) volumes += event.name == "audio:volume";
      return volumes >= blocks_played;
    }));
  }

  Result<app::DictationResult> dictate(const std::vector<float>& samples) {
    play(samples);
    if (auto started = state().dictation.start(); !started) return std::unexpected(started.error());
    wait_for_blocks();
    return state().dictation.stop();
  }

  std::int64_t history_rows() {
    std::lock_guard lock(state().history.mutex);
    return db::history::count(state().history.connection).value();
  }

  AppFixture app;
  EventRecorder events{app.state().events};
  FakeDesktopInput* input = nullptr;
  std::shared_ptr<ScriptedRecogniser> recogniser = std::make_shared<ScriptedRecogniser>();
  std::size_t blocks_played = 0;
};

}  // namespace ulo::testing_support
