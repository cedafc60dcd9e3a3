/*
 * Changes the sample rate of a stream, chunk by chunk, by evaluating a seventh-degree polynomial
 * through eight neighbouring input frames at each output position. process places the new chunk
 * behind the last frames of the previous one, advances the read position by 1/ratio per output
 * frame, then shifts both back by a chunk. This carried state lets the output run on across calls,
 * so chunks must come in order and from one stream. The number of frames written can differ
 * between calls and is returned.
 */
#include "ulo/audio/resampler.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace ulo::audio {
namespace {

// Interpolation points at offsets -3..4 around the read position.
constexpr std::size_t kPoints = 8;
constexpr std::size_t kPointsBefore = 3;
// Frames kept from one chunk to the next: enough for the first read position
// of the next chunk, which may sit four frames before it.
constexpr std::size_t kHistory = kPoints - 1;
// Positions count from the first frame of the new chunk, with the history at -7 to -1. At -4 the
// first of the eight points is frame -7, the start of the window.
constexpr double kStartPosition = -4.0;

// Lagrange weights of the eight points at fractional offset `x` in [0, 1).
// Denominators are the products over j != m of (m - j).
std::array<double, kPoints> septic_weights(double x) {
  static constexpr std::array<double, kPoints> denominators{-5040.0, 720.0, -240.0, 144.0,
                                                            -144.0,  240.0, -720.0, 5040.0};
  std::array<double, kPoints> distance{};
  for (std::size_t m = 0; m < kPoints; ++m) distance[m] = x - (static_cast<double>(m) - kPointsBefore);
  std::array<double, kPoints> weights{};
  double prefix = 1.0;
  // A weight is the product of the distances to all other points over its denominator. The first
  // pass multiplies in the points before m, the second those after it, which avoids dividing by a
  // distance that is zero when x is 0. In that case the point at offset 0 gets weight 1 and the
  // others 0.
  for (std::size_t m = 0; m < kPoints; ++m) {
    weights[m] = prefix;
    prefix *= distance[m];
  }
  double suffix = 1.0;
  for (std::size_t m = kPoints; m-- > 0;) {
    weights[m] *= suffix / denominators[m];
    suffix *= distance[m];
  }
  return weights;
}

}  // namespace

std::expected<PolynomialResampler, std::string> PolynomialResampler::create(double ratio, double max_relative_ratio,
                                                                            std::size_t chunk_size,
                                                                            std::size_t channels) {
  if (!std::isfinite(ratio) || ratio <= 0.0) return std::unexpected(fmt::format("invalid resample ratio {}", ratio));
  if (!std::isfinite(max_relative_ratio) || max_relative_ratio < 1.0) {
    return std::unexpected(fmt::format("invalid maximum relative ratio {}", max_relative_ratio));
  }
  if (chunk_size == 0) return std::unexpected(std::string("chunk size must be at least one frame"));
  if (channels == 0) return std::unexpected(std::string("channel count must be at least one"));
  return PolynomialResampler(ratio, chunk_size, channels);
}

PolynomialResampler::PolynomialResampler(double ratio, std::size_t chunk_size, std::size_t channels)
    : ratio_(ratio),
      step_(1.0 / ratio),
      chunk_size_(chunk_size),
      channels_(channels),
      window_((kHistory + chunk_size) * channels, 0.0f),
      position_(kStartPosition) {}

std::size_t PolynomialResampler::max_output_frames() const {
  // The spare frame covers the carried-over position, which may let one more output fit into a
  // chunk.
  return static_cast<std::size_t>(std::ceil(static_cast<double>(chunk_size_) * ratio_)) + 1;
}

std::expected<std::size_t, std::string> PolynomialResampler::process(std::span<const float> input,
                                                                     std::span<float> output) {
  if (input.size() != chunk_size_ * channels_) {
    return std::unexpected(
        fmt::format("expected {} input frames, got {}", chunk_size_, input.size() / channels_));
  }
  if (output.size() < max_output_frames() * channels_) {
    return std::unexpected(
        fmt::format("output buffer holds {} frames, {} needed", output.size() / channels_, max_output_frames()));
  }
  // The checks end before any state changes, so a refused chunk leaves the stream as it was. A NaN
  // let into the window could also spoil the next chunk through the history.
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (!std::isfinite(input[i])) return std::unexpected(fmt::format("non-finite sample at frame {}", i / channels_));
  }

  std::copy(input.begin(), input.end(), window_.begin() + static_cast<std::ptrdiff_t>(kHistory * channels_));
  // The last read position whose eight points are all in the window.
  const double end = static_cast<double>(chunk_size_) - (kPoints - kPointsBefore - 1);
  std::size_t written = 0;
  while (position_ < end) {
    const double whole = std::floor(position_);
    const auto weights = septic_weights(position_ - whole);
    // Window index of the first point: frame (whole - 3) sits at kHistory + whole - 3.
    const auto first = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kHistory - kPointsBefore) +
                                                static_cast<std::ptrdiff_t>(whole));
    for (std::size_t channel = 0; channel < channels_; ++channel) {
      double value = 0.0;
      for (std::size_t m = 0; m < kPoints; ++m) value += weights[m] * window_[(first + m) * channels_ + channel];
      output[written * channels_ + channel] = static_cast<float>(value);
    }
    ++written;
    position_ += step_;
  }
  // The loop stopped at chunk size - 4 or later, so the new position is at least -4 and its points
  // are within the history. With 4,800 frames and a step of 3, starting at -4, it stops at 4,796
  // and returns to -4.
  position_ -= static_cast<double>(chunk_size_);
  // Copying towards the front stays correct when the ranges overlap, as they do for chunks under
  // seven frames.
  std::copy(window_.end() - static_cast<std::ptrdiff_t>(kHistory * channels_), window_.end(), window_.begin());
  return written;
}

}  // namespace ulo::audio
