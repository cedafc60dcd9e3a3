/*
 * Makes sine waves and measures how much of a signal's energy lies near a given frequency. One
 * generator gives interleaved float samples at a chosen rate; the other gives 16-bit mono at 16
 * kHz, in the sample type that the measurement takes.
 */
#pragma once
// Synthetic signals for the audio tests.

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace ulo::test {

// Every channel of a frame gets the same value, so 100 frames with 2 channels give 200 samples.
inline std::vector<float> sine(double frequency, double rate, std::size_t frames, double amplitude = 0.5,
                               std::size_t channels = 1) {
  std::vector<float> samples(frames * channels);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const auto value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency *
                                                               static_cast<double>(frame) / rate));
    for (std::size_t channel = 0; channel < channels; ++channel) samples[frame * channels + channel] = value;
  }
  return samples;
}

// `amplitude` is in sample units and must stay within 32767, since converting a larger value to 16
// bits is undefined.
inline std::vector<std::int16_t> sine16(double frequency, std::size_t samples, double amplitude) {
  std::vector<std::int16_t> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<std::int16_t>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 16'000.0));
  }
  return out;
}

// Share of the signal's energy (mean removed) found in the DFT bins within
// `width` Hz of `frequency`.
inline double energy_share_near(std::span<const std::int16_t> signal, double rate, double frequency,
                                double width = 20.0) {
  const std::size_t n = signal.size();
  double total = 0.0;
  for (const auto s : signal) total += static_cast<double>(s) * s;
  double near = 0.0;
  const double resolution = rate / static_cast<double>(n);
  // At 16000 Hz, 1600 samples give 10 Hz per bin, so 440 Hz with a width of 20 covers bins 42 to
  // 46. Starting at bin 1 keeps the constant part out of `near`.
  const auto low = static_cast<std::size_t>(std::max(1.0, (frequency - width) / resolution));
  const auto high = static_cast<std::size_t>((frequency + width) / resolution);
  for (std::size_t bin = low; bin <= high && bin < n / 2; ++bin) {
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      sum += static_cast<double>(signal[i]) *
             std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(bin * i) / static_cast<double>(n));
    }
    // One-sided spectrum: each bin stands for its mirror too.
    near += 2.0 * std::norm(sum) / static_cast<double>(n);
  }
  // Silent or empty input gives 0 instead of a division by zero.
  return total > 0.0 ? near / total : 0.0;
}

}  // namespace ulo::test
