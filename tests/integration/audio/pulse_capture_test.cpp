#include <gtest/gtest.h>

#include <algorithm>

#include "pulse_server.hpp"
#include "services/audio_stream.hpp"
#include "ulo/audio/levels.hpp"
#include "ulo/audio/pipeline.hpp"
#include "ulo/audio/vad.hpp"
#include "ulo/log.hpp"
#include "file_audio_host.hpp"

namespace ulo::services {
namespace {

// French speech from espeak-ng, at 16 kHz mono.
std::vector<std::int16_t> spoken(const std::filesystem::path& dir, const std::string& text) {
  const auto wav = dir / "speech.wav";
  if (test::run_program({"espeak-ng", "-v", "fr", "-w", wav.string(), text}) != 0) return {};
  const auto input = platform::load_wav_input(wav, "speech");
  if (!input || input->config.format != platform::SampleFormat::I16) return {};
  std::vector<float> floats(input->bytes.size() / 2);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    std::int16_t sample;
    std::memcpy(&sample, input->bytes.data() + 2 * i, 2);
    floats[i] = static_cast<float>(sample) / 32'768.0f;
  }
  auto pipeline = audio::AudioPipeline::create(input->config.sample_rate, input->config.channels);
  std::vector<std::int16_t> out;
  pipeline->push(floats, [&](std::span<const std::int16_t> block) { out.insert(out.end(), block.begin(), block.end()); });
  return out;
}

// The whole road on a real audio server: PulseAudio's pipe source as the
// default microphone, PortAudio through ALSA's pulse plugin, the capture
// thread, the pipeline. What comes out is the speech that went in.
TEST(PulseCapture, RecordsSpeechFromTheDefaultMicrophone) {
  ASSERT_TRUE(log::install({"info", false}).has_value());
  if (test::run_program({"pulseaudio", "--version"}) != 0) GTEST_SKIP() << "pulseaudio is not installed here";
  test::PulseServer server;
  if (!server.error().empty()) GTEST_SKIP() << "no audio server can run here: " << server.error();

  const auto speech = spoken(std::filesystem::temp_directory_path(),
                             "Bonjour, ceci est un essai de dictée avec une vraie voix.");
  ASSERT_GT(speech.size(), 16'000u) << "espeak-ng produced no speech";
  const auto expected_voiced = audio::vad::voiced_stretches(speech);

  auto host = platform::make_portaudio_host();
  auto device = host->default_input_device();
  ASSERT_NE(device, nullptr) << "PortAudio sees no default input device with the server up";
  const auto config = device->default_input_config();
  ASSERT_TRUE(config.has_value());
  EXPECT_LE(config->channels, 2);
  EXPECT_EQ(config->format, platform::SampleFormat::F32);
  device.reset();

  auto stream = AudioStream::start(host, std::nullopt);
  ASSERT_TRUE(stream.has_value());
  auto receiver = *stream->take_receiver();
  // The pipe source drops what it reads while no stream listens: speak only
  // once the capture delivers (silence so far).
  ASSERT_TRUE(receiver.wait_for(std::chrono::seconds(10)) && receiver.try_receive().has_value())
      << "the capture delivered nothing";
  std::vector<std::int16_t> silence(8'000, 0);
  silence.insert(silence.end(), speech.begin(), speech.end());
  server.say(std::move(silence));

  const std::size_t wanted_blocks = (8'000 + speech.size()) / audio::kBlockSamples + 8;
  std::vector<std::int16_t> recorded;
  std::size_t pitched = 0;
  for (std::size_t i = 0; i < wanted_blocks; ++i) {
    if (!receiver.wait_for(std::chrono::seconds(3))) break;
    auto block = receiver.try_receive();
    if (!block) break;
    ASSERT_EQ(block->size(), audio::kBlockSamples);
    const auto levels = audio::block_levels(*block);
    if (levels.f0 && *levels.f0 > 70.0f && *levels.f0 < 400.0f) ++pitched;
    recorded.insert(recorded.end(), block->begin(), block->end());
  }
  stream->stop();
  server.stop_feeding();

  ASSERT_EQ(recorded.size(), wanted_blocks * audio::kBlockSamples) << "the capture stopped delivering blocks";
  const auto voiced = audio::vad::voiced_stretches(recorded);
  // Block edges fall differently in the recording, so a stretch or two at the
  // ends of words may tip either way.
  EXPECT_NEAR(static_cast<double>(voiced), static_cast<double>(expected_voiced), 4.0);
  EXPECT_GE(pitched, 3u);
  const auto bounds = audio::vad::speech_bounds(recorded);
  EXPECT_LT(bounds.end - bounds.start, recorded.size());
}

}  // namespace
}  // namespace ulo::services
