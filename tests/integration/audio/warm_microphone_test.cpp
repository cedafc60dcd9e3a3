#include <gtest/gtest.h>

#include <thread>

#include "file_audio_host.hpp"
#include "services/warm_microphone.hpp"
#include "ulo/audio/preroll_ring.hpp"
#include "ulo/log.hpp"

namespace ulo::services {
namespace {

using namespace std::chrono_literals;
using platform::SampleFormat;
using platform::VirtualInput;

// 15 s at 16 kHz whose samples rise by one every 8 samples: a sample's value
// tells when it was heard, and two neighbours differ by 0 or 1.
VirtualInput rising_device(bool real_time) {
  VirtualInput device;
  device.name = "rising";
  device.config = {1, 16'000, SampleFormat::F32};
  std::vector<float> samples(16'000 * 15);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (static_cast<float>(i / 8) + 0.5f) / 32'767.0f;
  device.bytes = platform::encode_samples(samples, SampleFormat::F32);
  device.real_time = real_time;
  return device;
}

// A capture as a dictation leaves it: opened, `taken` blocks consumed.
struct Dictation {
  OpenCapture capture;
  std::int16_t last_heard = 0;
};

Dictation recorded_dictation(bool real_time, int taken) {
  auto host = std::make_shared<platform::FileAudioHost>(std::vector{rising_device(real_time)}, 0);
  auto stream = AudioStream::open(host, std::nullopt);
  EXPECT_TRUE(stream.has_value());
  auto blocks = *stream->take_receiver();
  std::int16_t last = 0;
  for (int i = 0; i < taken; ++i) last = blocks.receive().value().back();
  return {OpenCapture{std::move(*stream), std::move(blocks)}, last};
}

bool eventually_closed(const WarmMicrophone& microphone) {
  for (int i = 0; i < 500 && microphone.is_open(); ++i) std::this_thread::sleep_for(10ms);
  return !microphone.is_open();
}

class WarmMicrophoneTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(log::install({"info", false}).has_value()); }
};

// After 600 ms open, the next dictation gets the capture with the last
// 300 ms it heard, all after what the last dictation took, and the capture's
// next block follows the pre-roll without a gap.
TEST_F(WarmMicrophoneTest, HandsOverTheCaptureWithTheLastMomentsHeard) {
  auto dictation = recorded_dictation(true, 3);
  WarmMicrophone microphone;
  microphone.keep(std::move(dictation.capture), 10min);
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(microphone.is_open());

  auto start = microphone.take();
  ASSERT_TRUE(start.has_value());
  EXPECT_FALSE(microphone.is_open());
  ASSERT_EQ(start->preroll.size(), audio::kPrerollSamples);
  EXPECT_GT(start->preroll.front(), dictation.last_heard);
  const auto next = start->capture.blocks.receive();
  ASSERT_TRUE(next.has_value());
  EXPECT_LE(next->front() - start->preroll.back(), 1);
  EXPECT_GE(next->front() - start->preroll.back(), 0);
}

// Everything the device delivered at once was queued before the hand-over:
// none of it comes back as pre-roll, though the capture is still handed on.
TEST_F(WarmMicrophoneTest, NothingHeardBeforeTheHandOverComesBack) {
  auto dictation = recorded_dictation(false, 2);
  std::this_thread::sleep_for(300ms);  // the rest of the 15 s is queued by now
  WarmMicrophone microphone;
  microphone.keep(std::move(dictation.capture), 10min);
  std::this_thread::sleep_for(100ms);
  auto start = microphone.take();
  ASSERT_TRUE(start.has_value());
  EXPECT_TRUE(start->preroll.empty());
  EXPECT_FALSE(start->capture.blocks.try_receive().has_value());
}

struct ClosingCase {
  std::string name;
  std::chrono::milliseconds open_for;
  void (*close)(WarmMicrophone&);  // none: left to its time
};

class WarmMicrophoneCloses : public WarmMicrophoneTest, public testing::WithParamInterface<ClosingCase> {};

// Once the time is up, or once closed, nothing is handed to the next dictation.
TEST_P(WarmMicrophoneCloses, AndHandsNothingOn) {
  WarmMicrophone microphone;
  microphone.keep(recorded_dictation(true, 1).capture, GetParam().open_for);
  if (GetParam().close) {
    EXPECT_TRUE(microphone.is_open());
    GetParam().close(microphone);
  }
  EXPECT_TRUE(eventually_closed(microphone));
  EXPECT_FALSE(microphone.take().has_value());
}

INSTANTIATE_TEST_SUITE_P(WarmMicrophone, WarmMicrophoneCloses,
                         testing::Values(ClosingCase{"TimeUp", 200ms, nullptr}, ClosingCase{"Off", 0ms, nullptr},
                                         ClosingCase{"Closed", 10min, [](WarmMicrophone& m) { m.close(); }},
                                         ClosingCase{"ClosedSoon", 10min, [](WarmMicrophone& m) { m.close_soon(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ulo::services
