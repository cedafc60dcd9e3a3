#pragma once
// A fixed-input asynchronous resampler with 8-point, degree-7 polynomial
// interpolation. Every call takes exactly `chunk_size` input frames and writes
// about ratio * chunk_size output frames; the read position and the last input
// frames are carried from call to call, so chunk boundaries are seamless. The
// output lags the input by four input frames.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace ulo::audio {

class PolynomialResampler {
 public:
  // `ratio` is output rate / input rate. The ratio is fixed: `max_relative_ratio`
  // is the bound on later changes and must be at least 1.0.
  static std::expected<PolynomialResampler, std::string> create(double ratio, double max_relative_ratio,
                                                                std::size_t chunk_size, std::size_t channels);

  // Resamples one chunk of interleaved frames into `output`; returns the number
  // of output frames written. Fails, leaving the state untouched, when `input`
  // is not one chunk, `output` cannot hold max_output_frames(), or a sample is
  // not finite.
  std::expected<std::size_t, std::string> process(std::span<const float> input, std::span<float> output);

  // The most frames one call can write.
  std::size_t max_output_frames() const;
  std::size_t chunk_size() const { return chunk_size_; }
  double ratio() const { return ratio_; }

 private:
  PolynomialResampler(double ratio, std::size_t chunk_size, std::size_t channels);

  double ratio_;
  double step_;  // input frames per output frame
  std::size_t chunk_size_;
  std::size_t channels_;
  // The previous call's last frames followed by the current chunk.
  std::vector<float> window_;
  // Next output position in input frames, relative to the current chunk's first frame.
  double position_;
};

}  // namespace ulo::audio
