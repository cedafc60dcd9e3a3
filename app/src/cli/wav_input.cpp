/*
 * Opens a WAV file with libsndfile, checks its header, then feeds its frames chunk by chunk
 * through the audio pipeline and collects the samples that come out. The header checks must come
 * before the pipeline is created, because its setup and the read buffer depend on the rate and
 * channel count.
 */
#include "cli/wav_input.hpp"

#include <sndfile.h>

#include <memory>

#include "ulo/audio/pipeline.hpp"

namespace ulo::app {
namespace {

// Lets unique_ptr close the file on every return, early errors included.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// What a recording can sensibly be: beyond these a crafted header would only
// make the pipeline size its buffers from nonsense (gigabytes per chunk).
constexpr int min_sample_rate = 8'000;
constexpr int max_sample_rate = 384'000;
constexpr int max_channels = 32;

bool is_wav(int format) {
  // The format combines container and sample encoding. For 16-bit PCM WAV, 0x010002, the mask
  // leaves 0x010000, the container alone, so the encoding does not matter here.
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

}  // namespace

std::expected<std::vector<std::int16_t>, std::string> read_wav_recording(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::unexpected(file.string() + ": no such file");
  // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading.
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open(file.c_str(), SFM_READ, &info));
  if (!sound) return std::unexpected(file.string() + ": not a WAV file (" + sf_strerror(nullptr) + ")");
  if (!is_wav(info.format)) return std::unexpected(file.string() + ": not a WAV file");
  if (info.samplerate < min_sample_rate || info.samplerate > max_sample_rate) {
    return std::unexpected(file.string() + ": unsupported sample rate " + std::to_string(info.samplerate) +
                           " Hz (8000 to 384000)");
  }
  if (info.channels < 1 || info.channels > max_channels) {
    return std::unexpected(file.string() + ": unsupported channel count " + std::to_string(info.channels) +
                           " (1 to 32)");
  }

  auto pipeline = audio::AudioPipeline::create(static_cast<std::uint32_t>(info.samplerate),
                                               static_cast<std::uint16_t>(info.channels));
  if (!pipeline) return std::unexpected(file.string() + ": " + pipeline.error());
  std::vector<std::int16_t> recording;
  const auto keep = [&](std::span<const std::int16_t> block) {
    recording.insert(recording.end(), block.begin(), block.end());
  };
  // The pipeline takes what a capture callback would: interleaved float frames.
  std::vector<float> frames(pipeline->chunk() * static_cast<std::size_t>(info.channels));
  // Counted in frames, while the buffer holds floats: with a chunk of 480 and two channels, a read
  // fills up to 960 floats. A last read of 100 frames pushes only 200 of them.
  const auto frames_per_read = static_cast<sf_count_t>(pipeline->chunk());
  for (sf_count_t read = 0; (read = sf_readf_float(sound.get(), frames.data(), frames_per_read)) > 0;) {
    pipeline->push(std::span(frames.data(), static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels)),
                   keep);
  }
  return recording;
}

}  // namespace ulo::app
