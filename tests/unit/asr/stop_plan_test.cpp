/*
 * Checks the choice made when recording stops while a segment is still being recognised: let it
 * finish and then recognise the tail, or abandon it and recognise both together. measured_speed
 * turns one timed recognition into a speed, expected_recognition scales it to other lengths, and
 * abandon_segment_at_stop weighs the two routes with it.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "ulo/asr/stop_plan.hpp"

namespace ulo::asr {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t kSecond = 16'000;
// 10 s of speech recognised in 16.4 s (a large model on two cores) and in 0.68 s (base).
const RecognitionSpeed kTurboHere = measured_speed(10 * kSecond, milliseconds(16'400));
const RecognitionSpeed kBaseHere = measured_speed(10 * kSecond, milliseconds(680));

TEST(StopPlan, AbandonsASlowSegmentOnlyWhenStartingOverIsClearlySooner) {
  struct Case {
    const char* name;
    SegmentInFlight segment;
    std::size_t tail;
    RecognitionSpeed speed;
    bool abandon;
  };
  // As a rough proportional estimate, 8 s and 2 s each need the 512 context, about 16.4 × 512 /
  // 596 = 14.1 s, and together 16.4 s. After 3 s, finishing separately takes about 28.2 - 3 = 25.2
  // s more, so starting over wins; after 13.5 s only 14.7 s remain, so it loses. After 8.5 s it
  // gains about 3 s, too little to abandon.
  for (const auto& c : std::initializer_list<Case>{
           {"slow model, segment encoded, far from done", {8 * kSecond, milliseconds(3'000), true}, 2 * kSecond, kTurboHere, true},
           {"slow model, still in its encoder", {8 * kSecond, milliseconds(3'000), false}, 2 * kSecond, kTurboHere,
            false},
           {"slow model, segment nearly done", {8 * kSecond, milliseconds(13'500), true}, 2 * kSecond, kTurboHere, false},
           {"slow model, starting over only a little sooner", {8 * kSecond, milliseconds(8'500), true}, 2 * kSecond,
            kTurboHere, false},
           {"slow model, long tail: together costs as much", {8 * kSecond, milliseconds(1'000), true}, 8 * kSecond,
            kTurboHere, false},
           {"slow model, no tail", {8 * kSecond, milliseconds(1'000), true}, 0, kTurboHere, false},
           {"model faster than speech", {8 * kSecond, milliseconds(100), true}, 2 * kSecond, kBaseHere, false},
           {"speed unknown", {8 * kSecond, milliseconds(100), true}, 2 * kSecond, RecognitionSpeed{}, false},
       }) {
    EXPECT_EQ(abandon_segment_at_stop(c.segment, c.tail, c.speed), c.abandon) << c.name;
  }
}

TEST(StopPlan, TimeFollowsTheEncoderContext) {
  // Asking for the length that was measured must give the measured time back.
  EXPECT_EQ(expected_recognition(10 * kSecond, kTurboHere), milliseconds(16'400));
  // Short recordings cost the minimum context of 512 frames; 25 s and more the full 1500.
  EXPECT_EQ(expected_recognition(2 * kSecond, kTurboHere), expected_recognition(8 * kSecond, kTurboHere));
  // Proportional scaling would give 16'400 × 1500 / 596 = 41'275 ms for the full context; the
  // estimate has to lie above that.
  EXPECT_EQ(expected_recognition(25 * kSecond, kTurboHere), expected_recognition(30 * kSecond, kTurboHere));
  // Attention: a long context costs more than its length says.
  EXPECT_GT(expected_recognition(30 * kSecond, kTurboHere).count(), 16'400 * 1500 / 596);
}

}  // namespace
}  // namespace ulo::asr
