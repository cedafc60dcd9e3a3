/*
 * Estimates the pitch of a block by the YIN method, which looks for the shift at which the signal
 * best repeats itself. detect_f0 turns away quiet and short blocks, then difference scores each
 * lag, cumulative_mean_normalised makes the scores comparable, choose_lag picks one and refine
 * places it between whole samples. The sample rate divided by that lag is the pitch.
 */
#include "ulo/audio/pitch.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ulo/audio/format.hpp"

namespace ulo::audio::pitch {
namespace {

constexpr std::size_t kMaxLag = 247;  // 16,000 / 247 ≈ 64.8 Hz
constexpr std::size_t kMinLag = 16;   // 16,000 / 16 = 1,000 Hz
// This has to stay above kMaxLag, which difference subtracts from an unsigned length. At 250
// samples, three terms remain.
constexpr std::size_t kMinSamples = 250;
constexpr float kLevelGate = 0.01f;
constexpr float kAbsoluteThreshold = 0.15f;
constexpr float kFallbackAcceptance = 0.3f;
constexpr float kMinF0 = 65.0f;
constexpr float kMaxF0 = 1'000.0f;

using LagCurve = std::array<float, kMaxLag + 1>;

// Squared difference between the signal and itself shifted by each lag, over
// the same n - 247 terms for every lag.
LagCurve difference(const std::vector<float>& x) {
  LagCurve d{};
  const std::size_t terms = x.size() - kMaxLag;
  // Eight running sums let the compiler use vector registers.
  constexpr std::size_t kLanes = 8;
  for (std::size_t lag = 1; lag <= kMaxLag; ++lag) {
    std::array<float, kLanes> lanes{};
    std::size_t i = 0;
    for (; i + kLanes <= terms; i += kLanes) {
      for (std::size_t k = 0; k < kLanes; ++k) {
        const float delta = x[i + k] - x[i + k + lag];
        lanes[k] += delta * delta;
      }
    }
    float sum = 0.0f;
    for (; i < terms; ++i) {
      const float delta = x[i] - x[i + lag];
      sum += delta * delta;
    }
    for (const float lane : lanes) sum += lane;
    d[lag] = sum;
  }
  return d;
}

// Divides each difference by the mean of those up to its lag, so that small lags do not win just
// by being small. Differences of 6 and 2 give 1 and 2 * 2 / 8 = 0.5. A running sum of zero counts
// as no match, 1.
LagCurve cumulative_mean_normalised(const LagCurve& d) {
  LagCurve c{};
  c[0] = 1.0f;
  float running = 0.0f;
  for (std::size_t lag = 1; lag <= kMaxLag; ++lag) {
    running += d[lag];
    c[lag] = running > 0.0f ? static_cast<float>(lag) * d[lag] / running : 1.0f;
  }
  return c;
}

std::optional<std::size_t> choose_lag(const LagCurve& c) {
  for (std::size_t lag = kMinLag; lag <= kMaxLag; ++lag) {
    // The first dip under the threshold wins, not the deepest: twice the period fits about as well
    // and would halve the pitch. The walk then goes down to the bottom of that dip.
    if (c[lag] >= kAbsoluteThreshold) continue;
    while (lag < kMaxLag && c[lag + 1] < c[lag]) ++lag;
    return lag;
  }
  std::size_t best = kMinLag;
  for (std::size_t lag = kMinLag + 1; lag <= kMaxLag; ++lag) {
    if (c[lag] < c[best]) best = lag;
  }
  if (c[best] > kFallbackAcceptance) return std::nullopt;
  return best;
}

float refine(const LagCurve& c, std::size_t lag) {
  const auto whole = static_cast<float>(lag);
  // The last lag has no right neighbour to fit a parabola through.
  if (lag >= kMaxLag) return whole;
  const float a = c[lag - 1];
  const float b = c[lag];
  const float g = c[lag + 1];
  const float den = a + g - 2.0f * b;
  if (std::fabs(den) < std::numeric_limits<float>::epsilon()) return whole;
  // This is the lowest point of the parabola through the three values. With 0.3, 0.1 and 0.2 the
  // shift is 0.5 * 0.1 / 0.3, so lag 100 becomes about 100.17.
  return whole + 0.5f * (a - g) / den;
}

}  // namespace

std::optional<float> detect_f0(std::span<const std::int16_t> block) {
  const std::size_t n = block.size();
  if (n < 2) return std::nullopt;
  std::vector<float> x(n);
  float energy = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(block[i]) / kFullScale;
    energy += x[i] * x[i];
  }
  if (std::sqrt(energy / static_cast<float>(n)) < kLevelGate) return std::nullopt;
  if (n < kMinSamples) return std::nullopt;

  const auto c = cumulative_mean_normalised(difference(x));
  const auto lag = choose_lag(c);
  if (!lag) return std::nullopt;
  const float refined = refine(c, *lag);
  if (refined <= 0.0f) return std::nullopt;
  const float f0 = static_cast<float>(kSampleRate) / refined;
  // The lag range reaches a little past these limits: lag 247 gives 64.8 Hz, and refining can move
  // lag 16 above 1,000 Hz.
  if (f0 < kMinF0 || f0 > kMaxF0) return std::nullopt;
  return f0;
}

}  // namespace ulo::audio::pitch
