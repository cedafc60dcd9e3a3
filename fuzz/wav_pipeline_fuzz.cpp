// Audio from outside: a WAV file as `ulo-voice transcribe` reads it, and the
// conditioning pipeline at any rate and channel count a device may report.
// Neither may crash or allocate from a crafted header.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "cli/wav_input.hpp"
#include "fuzz_check.hpp"
#include "scratch_dir.hpp"
#include "ulo/audio/format.hpp"
#include "ulo/audio/pipeline.hpp"

namespace {

void run_pipeline(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return;
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::memcpy(&rate, data, 4);
  std::memcpy(&channels, data + 4, 2);
  auto pipeline = ulo::audio::AudioPipeline::create(rate, channels);
  if (!pipeline) return;
  std::vector<float> samples((size - 6) / sizeof(float));
  if (samples.empty()) return;
  std::memcpy(samples.data(), data + 6, samples.size() * sizeof(float));
  std::size_t blocks = 0;
  for (int repeat = 0; repeat < 4; ++repeat) {
    pipeline->push(samples, [&](std::span<const std::int16_t> block) {
      require(block.size() == ulo::audio::kBlockSamples, "block size");
      ++blocks;
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_pipeline(data, size);
  const auto file = scratch_dir() / "input.wav";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (const auto recording = ulo::app::read_wav_recording(file)) {
    require(recording->size() % ulo::audio::kBlockSamples == 0, "whole blocks");
  }
  return 0;
}
