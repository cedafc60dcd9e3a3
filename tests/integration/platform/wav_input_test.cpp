#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_program.hpp"
#include "file_audio_host.hpp"
#include "wav_file.hpp"

namespace ulo::platform {
namespace {

struct WavCase {
  const char* name;
  std::vector<std::string> sox_format;
  std::uint32_t rate;
  std::uint16_t channels;
  SampleFormat format;
};

class WavInput : public testing::TestWithParam<WavCase> {};

// Files written by sox load as devices of their own rate, channel count and
// sample format, with every frame of the file.
TEST_P(WavInput, LoadsTheFileAsADevice) {
  const auto& c = GetParam();
  const auto path = std::filesystem::temp_directory_path() / (std::string("ulo-wav-") + c.name + ".wav");
  std::vector<std::string> args{"sox", "-n", "-r", std::to_string(c.rate), "-c", std::to_string(c.channels)};
  args.insert(args.end(), c.sox_format.begin(), c.sox_format.end());
  args.insert(args.end(), {path.string(), "synth", "0.25", "sine", "440"});
  if (test::run_program({"sox", "--version"}) != 0) GTEST_SKIP() << "sox is not installed here";
  ASSERT_EQ(test::run_program(args), 0);
  const auto input = load_wav_input(path, "file mic");
  std::filesystem::remove(path);
  ASSERT_TRUE(input.has_value()) << input.error();
  EXPECT_EQ(input->name, "file mic");
  EXPECT_EQ(input->config.sample_rate, c.rate);
  EXPECT_EQ(input->config.channels, c.channels);
  EXPECT_EQ(sample_format_name(input->config.format), sample_format_name(c.format));
  EXPECT_EQ(input->bytes.size(), c.rate / 4 * c.channels * sample_format_bytes(c.format));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WavInput,
    testing::Values(WavCase{"u8", {"-b", "8"}, 8'000, 1, SampleFormat::U8},
                    WavCase{"i16", {"-b", "16"}, 44'100, 2, SampleFormat::I16},
                    WavCase{"i24", {"-b", "24"}, 48'000, 2, SampleFormat::I24},
                    WavCase{"i32", {"-b", "32"}, 16'000, 1, SampleFormat::I32},
                    WavCase{"f32", {"-e", "floating-point", "-b", "32"}, 96'000, 4, SampleFormat::F32},
                    WavCase{"f64", {"-e", "floating-point", "-b", "64"}, 22'050, 1, SampleFormat::F64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavInputErrors, RefusesWhatIsNotAWavFile) {
  const auto path = std::filesystem::temp_directory_path() / "ulo-wav-not-a-wav.wav";
  std::ofstream(path) << "RIFF????AVI LIST";
  EXPECT_FALSE(load_wav_input(path, "x").has_value());
  std::filesystem::remove(path);
  EXPECT_FALSE(load_wav_input(path, "x").has_value());
}

TEST(WavInputErrors, RefusesChunksLongerThanTheFile) {
  const auto path = std::filesystem::temp_directory_path() / "ulo-wav-truncated.wav";
  test::write_wav(path, 16'000, 1, std::vector<std::int16_t>(1'000, 7));
  ASSERT_TRUE(load_wav_input(path, "x").has_value());
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
  const auto truncated = load_wav_input(path, "x");
  std::filesystem::remove(path);
  ASSERT_FALSE(truncated.has_value());
  EXPECT_NE(truncated.error().find("the `data` chunk declares 2000 bytes, 1990 are present"), std::string::npos)
      << truncated.error();
}

}  // namespace
}  // namespace ulo::platform
