/*
 * Checks the two voice detection functions on synthetic recordings that are silent except for
 * stretches of constant level. speech_bounds returns the range to keep, with a margin around the
 * speech, and voiced_stretches counts the parts loud enough to pass for voice. The tables place
 * levels and positions right at the limits, so changing a threshold, frame size or margin breaks a
 * named case.
 */
#include <gtest/gtest.h>

#include "ulo/audio/vad.hpp"

namespace ulo::audio::vad {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of SpeechBounds and outside the unnamed one.
void PrintTo(const SpeechBounds& bounds, std::ostream* out) {
  *out << '[' << bounds.start << ", " << bounds.end << ')';
}

namespace {

// A constant-level stretch in an otherwise silent recording.
struct Loud {
  std::size_t start;
  std::size_t length;
  std::int16_t level;
};

// Later parts overwrite earlier ones where they overlap. A part must end within the recording,
// because fill_n does not check the range.
std::vector<std::int16_t> recording(std::size_t samples, const std::vector<Loud>& loud) {
  std::vector<std::int16_t> out(samples, 0);
  for (const auto& part : loud) {
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(part.start), part.length, part.level);
  }
  return out;
}

struct BoundsCase {
  const char* name;
  std::size_t samples;
  std::vector<Loud> loud;
  SpeechBounds expected;
};

class SpeechBoundsTable : public testing::TestWithParam<BoundsCase> {};

TEST_P(SpeechBoundsTable, KeepsSpeechFramesAndTheirMargins) {
  const auto& c = GetParam();
  EXPECT_EQ(speech_bounds(recording(c.samples, c.loud)), c.expected);
}

constexpr std::size_t kTenSeconds = 160'000;

// The expected bounds follow from frames of 320 samples and a margin of 4'000 on both sides,
// clamped to the recording. Frame 100 covers 32'000 to 32'320, which gives 28'000 to 36'320. Sound
// from 64'100 to 64'420 touches frames 200 and 201, so the end is 64'640 + 4'000 = 68'640. A
// recording with no speech frame is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Recordings, SpeechBoundsTable,
    testing::Values(
        BoundsCase{"empty", 0, {}, {0, 0}},
        BoundsCase{"under_640_is_never_trimmed", 639, {{0, 639, 5'000}}, {0, 639}},
        BoundsCase{"at_640_can_be_trimmed", 640, {{320, 320, 5'000}}, {0, 640}},
        BoundsCase{"silence_is_kept_whole", kTenSeconds, {}, {0, kTenSeconds}},
        BoundsCase{"one_frame_at_index_100", kTenSeconds, {{32'000, 320, 5'000}}, {28'000, 36'320}},
        BoundsCase{"speech_in_first_frame", kTenSeconds, {{0, 320, 5'000}}, {0, 4'320}},
        BoundsCase{"speech_in_last_complete_frame", kTenSeconds + 100, {{kTenSeconds - 320, 320, 5'000}},
                   {kTenSeconds - 4'320, kTenSeconds + 100}},
        BoundsCase{"partial_trailing_frame_is_ignored", kTenSeconds + 100, {{kTenSeconds, 100, 5'000}},
                   {0, kTenSeconds + 100}},
        BoundsCase{"gap_between_speech_is_kept", kTenSeconds, {{20'160, 320, 900}, {99'840, 640, -900}},
                   {16'160, 104'480}},
        BoundsCase{"level_328_is_speech", kTenSeconds, {{64'000, 320, 328}}, {60'000, 68'320}},
        BoundsCase{"level_327_is_not", kTenSeconds, {{64'000, 320, 327}}, {0, kTenSeconds}},
        BoundsCase{"frame_straddling_partly_loud", kTenSeconds, {{64'100, 320, 5'000}}, {60'000, 68'640}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VoicedCase {
  const char* name;
  std::size_t samples;
  std::vector<Loud> loud;
  std::size_t expected;
};

class VoicedStretches : public testing::TestWithParam<VoicedCase> {};

TEST_P(VoicedStretches, CountsStretchesAboveNearSilence) {
  const auto& c = GetParam();
  EXPECT_EQ(voiced_stretches(recording(c.samples, c.loud)), c.expected);
}

// Stretches are 1'600 samples long, and the limit lies between levels 393 and 394. In the spread
// case each stretch holds 100 samples at 4'000: their root mean square is 1'000, whereas a plain
// average of 250 would miss the limit. The short last stretch would also drop to 250 if its energy
// were divided by 1'600 instead of 100.
INSTANTIATE_TEST_SUITE_P(
    Recordings, VoicedStretches,
    testing::Values(VoicedCase{"empty", 0, {}, 0}, VoicedCase{"silence", 32'000, {}, 0},
                    VoicedCase{"two_stretches_200ms", 32'000, {{1'600, 3'200, 2'000}}, 2},
                    VoicedCase{"three_stretches_300ms", 32'000, {{1'600, 4'800, 2'000}}, 3},
                    VoicedCase{"level_394_counts", 1'600, {{0, 1'600, 394}}, 1},
                    VoicedCase{"level_393_does_not", 1'600, {{0, 1'600, 393}}, 0},
                    VoicedCase{"short_last_stretch_uses_its_own_length", 1'700, {{1'600, 100, 1'000}}, 1},
                    VoicedCase{"loud_samples_spread_over_two_stretches", 3'200, {{1'500, 200, 4'000}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulo::audio::vad
