/*
 * Checks PolynomialResampler in three ways: create() refuses bad settings with a message, a tone
 * fed chunk by chunk comes out as the same tone at 16 kHz, and a refused process() call changes
 * nothing. process() takes exactly one chunk of input, writes into a caller's buffer and returns
 * the number of frames written, which callers must use to know how much of the buffer is valid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio_signals.hpp"
#include "ulo/audio/resampler.hpp"

namespace ulo::audio {
namespace {

struct RefusedSettings {
  double ratio;
  double max_relative;
  std::size_t chunk;
  std::size_t channels;
};

class ResamplerRefuses : public testing::TestWithParam<RefusedSettings> {};

TEST_P(ResamplerRefuses, InvalidSettings) {
  const auto& s = GetParam();
  const auto resampler = PolynomialResampler::create(s.ratio, s.max_relative, s.chunk, s.channels);
  ASSERT_FALSE(resampler.has_value());
  EXPECT_FALSE(resampler.error().empty());
}

// Each row spoils one setting and leaves the others valid: the ratio must be positive and finite,
// max_relative at least 1, and neither the chunk nor the channel count may be zero.
INSTANTIATE_TEST_SUITE_P(Settings, ResamplerRefuses,
                         testing::Values(RefusedSettings{0.0, 1.0, 100, 1}, RefusedSettings{-1.0, 1.0, 100, 1},
                                         RefusedSettings{std::nan(""), 1.0, 100, 1},
                                         RefusedSettings{INFINITY, 1.0, 100, 1}, RefusedSettings{0.5, 0.9, 100, 1},
                                         RefusedSettings{0.5, 1.0, 0, 1}, RefusedSettings{0.5, 1.0, 100, 0}));

struct Conversion {
  double input_rate;
  std::size_t chunk;
  double tone;
};

class ResamplerTone : public testing::TestWithParam<Conversion> {};

// Chunk after chunk, the output follows the ideal tone at the output rate
// (four input frames late): no click, gap or repeated sample at any boundary,
// and the frame count matches the ratio exactly over time.
TEST_P(ResamplerTone, FollowsTheIdealSignalAcrossChunks) {
  const auto& c = GetParam();
  // Output rate over input rate, so 48'000 Hz gives 1/3 and 8'000 Hz gives 2.
  const double ratio = 16'000.0 / c.input_rate;
  auto resampler = PolynomialResampler::create(ratio, 1.0, c.chunk, 1);
  ASSERT_TRUE(resampler.has_value()) << resampler.error();
  // About two seconds of input in whole chunks: 48'000 / 4'800 gives 20 chunks, while chunks of 7
  // give 6'857 * 2 = 13'714, since the division is cut to an integer before doubling.
  const std::size_t chunks = static_cast<std::size_t>(c.input_rate / static_cast<double>(c.chunk)) * 2;
  const auto input = test::sine(c.tone, c.input_rate, chunks * c.chunk);
  std::vector<float> output;
  std::vector<float> scratch(resampler->max_output_frames());
  for (std::size_t i = 0; i < chunks; ++i) {
    const auto written =
        resampler->process(std::span<const float>(input).subspan(i * c.chunk, c.chunk), scratch);
    ASSERT_TRUE(written.has_value()) << written.error();
    // The frame count may differ from chunk to chunk, so only the frames written by this call are
    // appended; the rest of scratch is stale.
    output.insert(output.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(*written));
  }
  const double expected_frames = static_cast<double>(chunks * c.chunk) * ratio;
  EXPECT_NEAR(static_cast<double>(output.size()), expected_frames, 1.0);
  double worst = 0.0;
  // The start is left out because the delay puts the first outputs before the tone begins: at
  // ratio 2, t is negative for k below 8.
  for (std::size_t k = 64; k < output.size(); ++k) {
    // At ratio 1/3, output 64 stands for input frame 64 * 3 - 4 = 188.
    const double t = static_cast<double>(k) / ratio - 4.0;  // input frame of output k
    const double ideal = 0.5 * std::sin(2.0 * std::numbers::pi * c.tone * t / c.input_rate);
    worst = std::max(worst, std::abs(output[k] - ideal));
  }
  EXPECT_LT(worst, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerTone,
                         testing::Values(Conversion{48'000.0, 4'800, 440.0}, Conversion{44'100.0, 4'410, 1'000.0},
                                         Conversion{8'000.0, 800, 300.0}, Conversion{22'050.0, 2'205, 700.0},
                                         Conversion{48'000.0, 7, 440.0}));

TEST(Resampler, FailedCallsLeaveTheStateUntouched) {
  // Both resamplers get the same settings, but only one sees the bad calls, so any later
  // difference comes from state those calls left behind.
  auto clean = *PolynomialResampler::create(1.0 / 3.0, 1.0, 300, 1);
  auto failing = *PolynomialResampler::create(1.0 / 3.0, 1.0, 300, 1);
  const auto tone = test::sine(440.0, 48'000.0, 600);
  const std::span<const float> first(tone.data(), 300);
  const std::span<const float> second(tone.data() + 300, 300);
  std::vector<float> expected(clean.max_output_frames());
  std::vector<float> actual(failing.max_output_frames());

  std::vector<float> poisoned(first.begin(), first.end());
  // With one channel, sample index and frame index are the same, hence frame 17 in the message.
  poisoned[17] = std::nanf("");
  // One frame short of the maximum is already refused, though the buffer size is the only thing
  // wrong with that call.
  std::vector<float> too_small(failing.max_output_frames() - 1);
  const auto nan = failing.process(poisoned, actual);
  ASSERT_FALSE(nan.has_value());
  EXPECT_EQ(nan.error(), "non-finite sample at frame 17");
  EXPECT_FALSE(failing.process(first.subspan(0, 299), actual).has_value());
  EXPECT_FALSE(failing.process(first, too_small).has_value());

  // The second chunk matters as well, since it depends on the history kept from the first. The
  // outputs must be equal bit for bit in effect, with no tolerance.
  for (const auto chunk : {first, second}) {
    const auto want = clean.process(chunk, expected);
    const auto got = failing.process(chunk, actual);
    ASSERT_TRUE(want.has_value() && got.has_value());
    ASSERT_EQ(*want, *got);
    EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(*want)),
              std::vector<float>(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(*got)));
  }
}

}  // namespace
}  // namespace ulo::audio
