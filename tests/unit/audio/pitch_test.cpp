/*
 * Checks pitch::detect_f0 on sine tones and noise, and block_levels on blocks whose levels can be
 * worked out by hand. One parameterised test runs the tone table, where a row without an expected
 * frequency demands that no pitch is found. block_levels gives levels relative to 32'767 and
 * carries the pitch as an optional value.
 */
#include <gtest/gtest.h>

#include <random>

#include "audio_signals.hpp"
#include "ulo/audio/format.hpp"
#include "ulo/audio/levels.hpp"
#include "ulo/audio/pitch.hpp"

namespace ulo::audio {
namespace {

struct Tone {
  double frequency;
  double amplitude;
  std::size_t samples;
  std::optional<float> expected;  // nullopt: no pitch
};

class DetectF0 : public testing::TestWithParam<Tone> {};

TEST_P(DetectF0, FindsTheToneOrNothing) {
  const auto& t = GetParam();
  const auto f0 = pitch::detect_f0(test::sine16(t.frequency, t.samples, t.amplitude));
  if (!t.expected) {
    // The value is streamed only when the expectation fails, which is when f0 holds one, so the
    // dereference is valid.
    EXPECT_FALSE(f0.has_value()) << *f0;
    return;
  }
  ASSERT_TRUE(f0.has_value());
  EXPECT_NEAR(*f0, *t.expected, *t.expected * 0.01f);
}

// Neighbouring rows pin the limits: at 440 Hz, 250 samples suffice and 249 do not, even at a
// higher amplitude; at 150 Hz, amplitude 8'000 is found and 100 is not.
INSTANTIATE_TEST_SUITE_P(Tones, DetectF0,
                         testing::Values(Tone{150.0, 8'000.0, 1'600, 150.0f}, Tone{150.0, 100.0, 1'600, std::nullopt},
                                         Tone{100.0, 8'000.0, 1'600, 100.0f}, Tone{220.0, 3'000.0, 1'600, 220.0f},
                                         Tone{440.0, 8'000.0, 1'600, 440.0f}, Tone{900.0, 8'000.0, 1'600, 900.0f},
                                         Tone{70.0, 8'000.0, 1'600, 70.0f}, Tone{440.0, 8'000.0, 250, 440.0f},
                                         Tone{440.0, 20'000.0, 249, std::nullopt},
                                         Tone{150.0, 8'000.0, 200, std::nullopt}, Tone{150.0, 8'000.0, 1, std::nullopt},
                                         Tone{0.0, 0.0, 1'600, std::nullopt}, Tone{0.0, 0.0, 0, std::nullopt}));

TEST(DetectF0, WhiteNoiseHasNoPitch) {
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> noise(-8'000, 8'000);
  std::vector<std::int16_t> block(1'600);
  for (auto& sample : block) sample = static_cast<std::int16_t>(noise(generator));
  EXPECT_FALSE(pitch::detect_f0(block).has_value());
}

TEST(BlockLevels, RmsPeakAndPitch) {
  const AudioBlock constant(1'600, 16'384);
  const auto flat = block_levels(constant);
  EXPECT_FLOAT_EQ(flat.rms, 16'384.0f / 32'767.0f);
  EXPECT_FLOAT_EQ(flat.peak, 16'384.0f / 32'767.0f);

  auto mixed = AudioBlock(1'600, 0);
  mixed[3] = -32'768;
  const auto spike = block_levels(mixed);
  // -32'768 has no positive counterpart in 16 bits, so its magnitude needs a wider type; the peak
  // ends up just above 1.
  EXPECT_FLOAT_EQ(spike.peak, 32'768.0f / 32'767.0f);
  // A single loud sample among 1'600 gives 32'768 / sqrt(1'600) = 819.2, about 0.025 of full
  // scale.
  EXPECT_NEAR(spike.rms, std::sqrt(32'768.0 * 32'768.0 / 1'600.0) / 32'767.0, 1e-6);

  const auto tone = block_levels(test::sine16(200.0, 1'600, 10'000.0));
  EXPECT_NEAR(tone.rms, 10'000.0 / std::sqrt(2.0) / 32'767.0, 1e-3);
  ASSERT_TRUE(tone.f0.has_value());
  EXPECT_NEAR(*tone.f0, 200.0f, 2.0f);

  const auto silence = block_levels(AudioBlock(1'600, 0));
  EXPECT_EQ(silence.rms, 0.0f);
  EXPECT_EQ(silence.peak, 0.0f);
  EXPECT_FALSE(silence.f0.has_value());
}

}  // namespace
}  // namespace ulo::audio
