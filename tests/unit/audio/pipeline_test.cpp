/*
 * Checks the path from device samples to recogniser blocks: interleaved float frames are averaged
 * to mono, resampled to 16 kHz in chunks of a tenth of a second when the device runs at another
 * rate, converted to 16-bit samples and handed to a sink in blocks of 1,600. The pipeline keeps
 * incomplete chunks and blocks between pushes, so the tests depend on how many samples went in
 * before. Construction errors, conversion, downmixing, resampled tones and recovery after a
 * resampler failure are each tested on a fresh pipeline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "audio_signals.hpp"
#include "ulo/audio/pipeline.hpp"
#include "ulo/log.hpp"

namespace ulo::audio {
namespace {

// Feeds the samples as a device would, buffer_frames frames at a time with a shorter last push,
// and returns the blocks completed on the way. Nothing is flushed: a remainder stays in the
// pipeline and counts in the next call. Neither buffer_frames nor channels may be zero, or the
// offset would never advance.
std::vector<AudioBlock> run(AudioPipeline& pipeline, std::span<const float> samples, std::size_t buffer_frames,
                            std::size_t channels) {
  std::vector<AudioBlock> blocks;
  // The span does not own its samples, so each block is copied before the sink returns.
  const BlockSink sink = [&](std::span<const std::int16_t> block) { blocks.emplace_back(block.begin(), block.end()); };
  const std::size_t step = buffer_frames * channels;
  for (std::size_t offset = 0; offset < samples.size(); offset += step) {
    pipeline.push(samples.subspan(offset, std::min(step, samples.size() - offset)), sink);
  }
  return blocks;
}

struct Construction {
  std::uint32_t rate;
  std::uint16_t channels;
  // A string is the error expected from create; otherwise the pair holds the chunk size in frames
  // and the resampling ratio, nullopt when no resampling is needed.
  std::variant<std::string, std::pair<std::size_t, std::optional<double>>> expected;  // error or chunk + ratio
};

class PipelineConstruction : public testing::TestWithParam<Construction> {};

TEST_P(PipelineConstruction, ChecksInOrderAndSizesTheChunk) {
  const auto& c = GetParam();
  const auto pipeline = AudioPipeline::create(c.rate, c.channels);
  if (const auto* error = std::get_if<std::string>(&c.expected)) {
    ASSERT_FALSE(pipeline.has_value());
    EXPECT_EQ(pipeline.error(), *error);
    return;
  }
  ASSERT_TRUE(pipeline.has_value()) << pipeline.error();
  const auto& [chunk, ratio] = std::get<1>(c.expected);
  EXPECT_EQ(pipeline->chunk(), chunk);
  ASSERT_EQ(pipeline->ratio().has_value(), ratio.has_value());
  if (ratio) {
    EXPECT_NEAR(*pipeline->ratio(), *ratio, 1e-5);
  }
}

using Sized = std::pair<std::size_t, std::optional<double>>;
// The chunk is a tenth of the rate, 44'100 giving 4'410, but at least 1, as for 9 Hz. The ratio is
// 16'000 / rate. Channels are checked before the rate, so 0 and 0 reports the channels. 384'000 Hz
// is the highest rate accepted.
INSTANTIATE_TEST_SUITE_P(
    Devices, PipelineConstruction,
    testing::Values(Construction{16'000, 1, Sized{1'600, std::nullopt}},
                    Construction{16'000, 6, Sized{1'600, std::nullopt}},
                    Construction{44'100, 2, Sized{4'410, 0.36281}}, Construction{48'000, 2, Sized{4'800, 1.0 / 3.0}},
                    Construction{8'000, 1, Sized{800, 2.0}}, Construction{9, 1, Sized{1, 16'000.0 / 9.0}},
                    Construction{16'000, 0, std::string("device reports zero channels")},
                    Construction{0, 0, std::string("device reports zero channels")},
                    Construction{0, 2, std::string("device reports zero sample rate")},
                    Construction{384'000, 2, Sized{38'400, 1.0 / 24.0}},
                    Construction{384'001, 1, std::string("device reports an unsupported sample rate of 384001 Hz")},
                    Construction{2'147'483'647, 1,
                                 std::string("device reports an unsupported sample rate of 2147483647 Hz")}));

struct Converted {
  float input;
  std::int16_t sample;
};

class PipelineConversion : public testing::TestWithParam<Converted> {};

TEST_P(PipelineConversion, TruncatesTheClampedValueAtSixteenKilohertz) {
  // At 16 kHz mono there is neither resampling nor averaging, so a block shows the conversion
  // alone.
  auto pipeline = *AudioPipeline::create(16'000, 1);
  const std::vector<float> input(kBlockSamples, GetParam().input);
  const auto blocks = run(pipeline, input, kBlockSamples, 1);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], AudioBlock(kBlockSamples, GetParam().sample));
}

// Values are clamped to ±1, scaled by 32'767 and cut towards zero: 0.5 gives 16'383.5 and so
// 16'383, and -0.5 gives -16'383. The lowest result is therefore -32'767, not -32'768. NaN becomes
// 0 and infinity is clamped like any large value.
INSTANTIATE_TEST_SUITE_P(Values, PipelineConversion,
                         testing::Values(Converted{1.0f, 32'767}, Converted{-1.0f, -32'767}, Converted{1.5f, 32'767},
                                         Converted{-7.0f, -32'767}, Converted{0.5f, 16'383},
                                         Converted{-0.5f, -16'383}, Converted{0.00002f, 0},
                                         Converted{std::nanf(""), 0}, Converted{INFINITY, 32'767}));

TEST(Pipeline, SixteenKilohertzGivesOneBlockPer1600Samples) {
  auto pipeline = *AudioPipeline::create(16'000, 1);
  // One sample short of two blocks. The ramp ends just below 0.8, so no value is clamped and
  // neighbouring samples can be told apart.
  std::vector<float> ramp(2 * kBlockSamples - 1);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 4'000.0f;
  // 333 does not divide 1,600: the fifth push runs from sample 1,332 to 1,664, so the block is
  // completed in the middle of a push and the rest must be carried over.
  auto blocks = run(pipeline, ramp, 333, 1);
  ASSERT_EQ(blocks.size(), 1u);
  for (std::size_t i = 0; i < kBlockSamples; ++i) ASSERT_EQ(blocks[0][i], to_sample(ramp[i]));
  const std::vector<float> one{0.25f};
  blocks = run(pipeline, one, 1, 1);
  ASSERT_EQ(blocks.size(), 1u);
  // The second block starts with the first sample left over from the earlier call and ends with
  // the single new one.
  EXPECT_EQ(blocks[0].front(), to_sample(ramp[kBlockSamples]));
  EXPECT_EQ(blocks[0].back(), to_sample(0.25f));
}

struct Downmix {
  std::uint16_t channels;
  std::vector<float> buffer;
  std::size_t mono_per_push;
  // Mean of the first frame, written as a float expression because the comparison is exact and
  // to_sample truncates.
  float mean;
};

class PipelineDownmix : public testing::TestWithParam<Downmix> {};

// Pushing the buffer until 1,600 mono samples must have accumulated shows how
// many each push contributed, and what value.
TEST_P(PipelineDownmix, AveragesCompleteFramesAndDropsTheRest) {
  const auto& c = GetParam();
  auto pipeline = *AudioPipeline::create(16'000, c.channels);
  std::vector<AudioBlock> blocks;
  const BlockSink sink = [&](std::span<const std::int16_t> block) { blocks.emplace_back(block.begin(), block.end()); };
  // With m mono samples per push, 1,600 pushes give m blocks. Five stereo values hold two whole
  // frames, so 3,200 samples and two blocks; treating the odd 1.0 as a frame of its own would give
  // three.
  for (int push = 0; push < 1'600; ++push) pipeline.push(c.buffer, sink);
  if (c.mono_per_push == 0) {
    EXPECT_TRUE(blocks.empty());
    return;
  }
  ASSERT_EQ(blocks.size(), c.mono_per_push);
  EXPECT_EQ(blocks[0][0], to_sample(c.mean));
}

INSTANTIATE_TEST_SUITE_P(Buffers, PipelineDownmix,
                         testing::Values(Downmix{2, {0.2f, 0.4f, 0.2f, 0.4f, 1.0f}, 2, (0.2f + 0.4f) / 2.0f},
                                         Downmix{3, {0.1f, 0.2f, 0.6f, 0.1f, 0.2f, 0.6f, -1.0f}, 2,
                                                 (0.1f + 0.2f + 0.6f) / 3.0f},
                                         Downmix{2, {0.9f}, 0, 0.0f}, Downmix{4, {0.5f, 0.5f, 0.5f}, 0, 0.0f},
                                         Downmix{1, {0.3f, -0.3f, 0.3f}, 3, 0.3f}));

struct Device {
  std::uint32_t rate;
  std::uint16_t channels;
  // Independent of the chunk size: 512 frames at 48 kHz is far below the chunk of 4'800, while
  // 4'800 matches it exactly.
  std::size_t buffer_frames;
};

class PipelineOneSecond : public testing::TestWithParam<Device> {};

// One second of a 1 kHz tone, in the device's own buffer size, becomes ten
// blocks (one sample less at most, held by the resampler) carrying the tone.
TEST_P(PipelineOneSecond, GivesTenBlocksHoldingTheTone) {
  const auto& d = GetParam();
  auto pipeline = *AudioPipeline::create(d.rate, d.channels);
  const auto input = test::sine(1'000.0, d.rate, d.rate, 0.5, d.channels);
  const auto blocks = run(pipeline, input, d.buffer_frames, d.channels);
  // A single sample held back by the resampler leaves the tenth block incomplete, so nine is also
  // correct.
  ASSERT_GE(blocks.size(), 9u);
  ASSERT_LE(blocks.size(), 10u);
  std::vector<std::int16_t> joined;
  for (const auto& block : blocks) {
    ASSERT_EQ(block.size(), kBlockSamples);
    joined.insert(joined.end(), block.begin(), block.end());
  }
  // Measured across the joined blocks, since samples lost or repeated at a boundary would spread
  // energy away from 1 kHz.
  EXPECT_GT(test::energy_share_near(joined, 16'000.0, 1'000.0), 0.995);
}

INSTANTIATE_TEST_SUITE_P(Devices, PipelineOneSecond,
                         testing::Values(Device{48'000, 2, 512}, Device{48'000, 2, 4'800}, Device{44'100, 2, 441},
                                         Device{44'100, 1, 1'024}, Device{8'000, 1, 256}, Device{16'000, 2, 160},
                                         Device{96'000, 4, 1'000}));

// A chunk the resampler refuses is lost; the samples after it are kept for
// the next push.
TEST(Pipeline, ResamplerFailureDropsOneChunkAndKeepsTheRest) {
  // The logger has to be installed before the push, as the failure is checked through what it
  // writes to standard output.
  ASSERT_TRUE(log::install({"info", false}).has_value());
  auto pipeline = *AudioPipeline::create(48'000, 1);
  // Exactly two chunks of 4'800. The NaN at frame 10 spoils the first and leaves the second
  // intact.
  auto input = test::sine(440.0, 48'000.0, 2 * 4'800);
  input[10] = std::nanf("");
  std::vector<AudioBlock> blocks;
  const BlockSink sink = [&](std::span<const std::int16_t> block) { blocks.emplace_back(block.begin(), block.end()); };

  testing::internal::CaptureStdout();
  pipeline.push(input, sink);
  const auto logged = testing::internal::GetCapturedStdout();
  // The push ends at the failure, so even the good second chunk has not come out yet.
  EXPECT_TRUE(blocks.empty());
  EXPECT_NE(logged.find("resampler failure — dropping block e=\"non-finite sample at frame 10\""),
            std::string::npos)
      << logged;

  // An empty push adds no samples but processes the waiting chunk: 4'800 frames at a ratio of 1/3
  // give 1,600 samples, one block.
  pipeline.push({}, sink);
  EXPECT_EQ(blocks.size(), 1u);
}

}  // namespace
}  // namespace ulo::audio
