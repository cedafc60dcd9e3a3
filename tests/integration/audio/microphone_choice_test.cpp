#include <gtest/gtest.h>

#include <cmath>

#include "app_fixture.hpp"
#include "event_recorder.hpp"
#include "pulse_server.hpp"
#include "sessions/microphone.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The loudness of what the stream records over about `blocks` blocks; nullopt
// when it stops delivering.
std::optional<double> recorded_rms(services::BlockReceiver& receiver, int blocks) {
  double sum = 0;
  std::size_t count = 0;
  for (int i = 0; i < blocks; ++i) {
    if (!receiver.wait_for(5s)) return std::nullopt;
    const auto block = receiver.try_receive();
    if (!block) return std::nullopt;
    for (const auto sample : *block) sum += static_cast<double>(sample) * sample;
    count += block->size();
  }
  return std::sqrt(sum / static_cast<double>(count)) / 32'768.0;
}

// Two microphones on a private sound server: "vmic" (the default, silent) and
// "tone" (a headset hearing a 440 Hz tone).
class MicrophoneChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run_program({"pulseaudio", "--version"}) != 0) GTEST_SKIP() << "pulseaudio is not installed here";
    server = std::make_unique<test::PulseServer>();
    if (!server->error().empty()) GTEST_SKIP() << "no audio server can run here: " << server->error();
    ASSERT_TRUE(server->add_tone_source("tone", "Micro-casque"));
    fixture.state().platform.sound_server = platform::make_sound_server_host();
  }

  void choose(std::optional<std::string> id) {
    fixture.state().settings.update([&](VoiceSettings& settings) { settings.input_device = std::move(id); });
  }

  std::unique_ptr<test::PulseServer> server;
  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
};

TEST_F(MicrophoneChoice, ListsTheServersMicrophonesByTheirNames) {
  const auto listed = router.invoke("list_microphones", json::object()).value();
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  ASSERT_EQ(listed->size(), 2u) << listed->dump();
  EXPECT_EQ((*listed)[0]["id"], "vmic");
  EXPECT_EQ((*listed)[0]["isDefault"], true);
  EXPECT_EQ((*listed)[1], (Json{{"id", "tone"}, {"name", "Micro-casque"}, {"isDefault", false}}));
}

TEST_F(MicrophoneChoice, RecordsTheChosenOneAndFallsBackWhenItGoes) {
  testing_support::EventRecorder events(fixture.state().events);
  struct Case {
    std::optional<std::string> chosen;
    bool loud;
  };
  for (const auto& [chosen, loud] : {Case{"tone", true}, Case{std::nullopt, false}}) {
    choose(chosen);
    auto stream = fixture.state().session_wiring.microphone().open();
    ASSERT_TRUE(stream.has_value()) << stream.error().message();
    auto receiver = *stream->take_receiver();
    const auto rms = recorded_rms(receiver, 20);
    ASSERT_TRUE(rms.has_value()) << "nothing recorded from " << chosen.value_or("the default");
    EXPECT_EQ(*rms > 0.05, loud) << chosen.value_or("the default") << " rms " << *rms;
    if (!chosen) continue;

    // Unplugged while recording: the server moves the stream to the default
    // microphone and the recording goes on, silent now.
    ASSERT_TRUE(server->remove_tone_sources());
    std::optional<double> after;
    for (int attempt = 0; attempt < 20 && (!after || *after > 0.01); ++attempt) after = recorded_rms(receiver, 5);
    ASSERT_TRUE(after.has_value()) << "the recording stopped when its microphone went away";
    EXPECT_LT(*after, 0.01);
  }
  EXPECT_TRUE(events.payloads("microphone:missing").empty());

  // Still chosen but gone at the start of the next dictations: the default
  // records, and the user hears of it once.
  choose("tone");
  for (int dictation = 0; dictation < 2; ++dictation) {
    auto stream = fixture.state().session_wiring.microphone().open();
    ASSERT_TRUE(stream.has_value()) << stream.error().message();
    auto receiver = *stream->take_receiver();
    ASSERT_TRUE(recorded_rms(receiver, 5).has_value());
  }
  EXPECT_EQ(events.payloads("microphone:missing"), (std::vector<Json>{Json{{"id", "tone"}}}));
}

}  // namespace
}  // namespace ulo::app
