#pragma once
// Turns whatever a microphone delivers (any channel count, any rate, float
// samples) into AudioBlocks: downmix to mono, resample to 16 kHz in chunks of
// 100 ms at the device rate, convert to 16-bit, cut into blocks of 1,600.
// Single-threaded: it lives inside the device's data callback, so every buffer
// is sized once at creation and push() never fails.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ulo/audio/format.hpp"
#include "ulo/audio/resampler.hpp"

namespace ulo::audio {

// Receives each finished block (kBlockSamples samples) as a view into the
// pipeline's buffer, valid during the call: nothing is allocated per block.
using BlockSink = std::function<void(std::span<const std::int16_t>)>;

class AudioPipeline {
 public:
  // Errors: "device reports zero channels", "device reports zero sample rate",
  // "device reports an unsupported sample rate of {rate} Hz" (above 384 kHz),
  // "cannot init resampler: {error}".
  static std::expected<AudioPipeline, std::string> create(std::uint32_t sample_rate, std::uint16_t channels);

  // `samples` are interleaved frames of the device; each finished block goes to
  // `sink`. Samples of an incomplete trailing frame are dropped.
  void push(std::span<const float> samples, const BlockSink& sink);

  // Mono device-rate samples processed at a time (100 ms at the device rate).
  std::size_t chunk() const { return chunk_; }
  // Output rate / device rate, or nullopt at 16 kHz (no resampler).
  std::optional<double> ratio() const;

 private:
  AudioPipeline(std::uint16_t channels, std::size_t chunk, std::optional<PolynomialResampler> resampler);

  void downmix(std::span<const float> samples);
  // Converts and cuts the chunk at `mono_[offset]`; false when the resampler failed.
  bool process_chunk(std::size_t offset, const BlockSink& sink);
  void append_converted(std::span<const float> samples);
  void cut_blocks(const BlockSink& sink);

  std::vector<float> mono_;
  std::vector<float> chunk_out_;
  std::vector<std::int16_t> out_;
  std::optional<PolynomialResampler> resampler_;
  std::uint16_t channels_;
  std::size_t chunk_;
};

}  // namespace ulo::audio
