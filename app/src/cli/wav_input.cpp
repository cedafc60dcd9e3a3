#include "cli/wav_input.hpp"

#include <sndfile.h>

#include <memory>

#include "ulo/audio/pipeline.hpp"

namespace ulo::app {
namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

bool is_wav(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

}  // namespace

std::expected<std::vector<std::int16_t>, std::string> read_wav_recording(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::unexpected(file.string() + ": no such file");
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open(file.c_str(), SFM_READ, &info));
  if (!sound || !is_wav(info.format)) return std::unexpected(file.string() + ": not a WAV file");
  if (info.channels <= 0 || info.channels > 0xffff || info.samplerate <= 0) {
    return std::unexpected(file.string() + ": unsupported WAV layout");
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
  const auto frames_per_read = static_cast<sf_count_t>(pipeline->chunk());
  for (sf_count_t read = 0; (read = sf_readf_float(sound.get(), frames.data(), frames_per_read)) > 0;) {
    pipeline->push(std::span(frames.data(), static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels)),
                   keep);
  }
  return recording;
}

}  // namespace ulo::app
