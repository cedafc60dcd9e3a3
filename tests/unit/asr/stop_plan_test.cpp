#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "ulo/asr/stop_plan.hpp"

namespace ulo::asr {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kSecond = 16'000;
// 10 s of speech (596 frames) in 16.4 s, in 0.68 s.
constexpr RecognitionSpeed kTurboHere{16'400.0 / 596};
constexpr RecognitionSpeed kBaseHere{680.0 / 596};

TEST(StopPlan, AbandonsASlowSegmentOnlyWhenStartingOverIsSooner) {
  struct Case {
    const char* name;
    SegmentInFlight segment;
    std::size_t tail;
    RecognitionSpeed speed;
    bool abandon;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"slow model, segment just started", {8 * kSecond, milliseconds(3'000)}, 2 * kSecond, kTurboHere, true},
           {"slow model, segment nearly done", {8 * kSecond, milliseconds(13'500)}, 2 * kSecond, kTurboHere, false},
           {"slow model, no tail", {8 * kSecond, milliseconds(1'000)}, 0, kTurboHere, false},
           {"model faster than speech", {8 * kSecond, milliseconds(100)}, 2 * kSecond, kBaseHere, false},
           {"speed unknown", {8 * kSecond, milliseconds(100)}, 2 * kSecond, RecognitionSpeed{}, false},
       }) {
    EXPECT_EQ(abandon_segment_at_stop(c.segment, c.tail, c.speed), c.abandon) << c.name;
  }
}

TEST(StopPlan, SpeedFollowsTheEncoderContext) {
  const auto speed = measured_speed(10 * kSecond, milliseconds(16'400));
  EXPECT_NEAR(speed.ms_per_ctx_frame, kTurboHere.ms_per_ctx_frame, 1e-9);
  // Short recordings cost the minimum context of 512 frames; 25 s and more the full 1500.
  EXPECT_EQ(expected_recognition(2 * kSecond, speed), expected_recognition(8 * kSecond, speed));
  EXPECT_EQ(expected_recognition(30 * kSecond, speed).count(), std::llround(1500 * speed.ms_per_ctx_frame));
}

}  // namespace
}  // namespace ulo::asr
