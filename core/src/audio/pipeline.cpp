/*
 * Turns interleaved float audio from a device into 16-bit mono blocks of kBlockSamples at
 * kSampleRate. push averages the channels into mono_, process_chunk takes full chunks from there,
 * through the resampler if the rates differ, and cut_blocks hands full blocks from out_ to the
 * sink. Remainders wait in mono_ and out_ for the next call, so the caller's buffers need not line
 * up with chunks or blocks. The sink runs inside push.
 */
#include "ulo/audio/pipeline.hpp"

#include <algorithm>
#include <cmath>

#include "ulo/log.hpp"

namespace ulo::audio {
namespace {

constexpr std::string_view kLogTarget = "ulo_voice_core::audio::pipeline";
constexpr std::size_t kOutCapacity = 2 * kBlockSamples;
// Buffers are sized from the rate (100 ms of it); no real device goes beyond
// this, and a bogus report must not allocate gigabytes.
constexpr std::uint32_t kMaxSampleRate = 384'000;

}  // namespace

std::expected<AudioPipeline, std::string> AudioPipeline::create(std::uint32_t sample_rate, std::uint16_t channels) {
  if (channels == 0) return std::unexpected(std::string("device reports zero channels"));
  // With no resampling to do, a chunk is exactly one block long, so each chunk yields one block.
  if (sample_rate == kSampleRate) return AudioPipeline(channels, kBlockSamples, std::nullopt);
  if (sample_rate == 0) return std::unexpected(std::string("device reports zero sample rate"));
  if (sample_rate > kMaxSampleRate) {
    return std::unexpected("device reports an unsupported sample rate of " + std::to_string(sample_rate) + " Hz");
  }
  const double ratio = static_cast<double>(kSampleRate) / static_cast<double>(sample_rate);
  // This is 100 ms of input: 4,800 frames at 48,000 Hz. The lower bound matters for rates under 10
  // Hz, where the division gives 0 and the resampler would refuse the chunk size.
  const std::size_t chunk = std::max<std::size_t>(sample_rate / 10, 1);
  auto resampler = PolynomialResampler::create(ratio, 1.0, chunk, 1);
  if (!resampler) return std::unexpected("cannot init resampler: " + resampler.error());
  return AudioPipeline(channels, chunk, std::move(*resampler));
}

AudioPipeline::AudioPipeline(std::uint16_t channels, std::size_t chunk, std::optional<PolynomialResampler> resampler)
    : resampler_(std::move(resampler)), channels_(channels), chunk_(chunk) {
  mono_.reserve(2 * chunk_);
  if (resampler_) {
    // The resampler refuses an output buffer smaller than its maximum, the expected count rounded
    // up plus one. The ten extra frames stay above that: about 1,610 for an expected 1,600.
    chunk_out_.resize(static_cast<std::size_t>(std::floor(resampler_->ratio() * static_cast<double>(chunk_) + 10.0)));
  }
  out_.reserve(kOutCapacity);
}

std::optional<double> AudioPipeline::ratio() const {
  if (!resampler_) return std::nullopt;
  return resampler_->ratio();
}

void AudioPipeline::push(std::span<const float> samples, const BlockSink& sink) {
  downmix(samples);
  // Chunks are consumed by offset and removed from `mono_` in one move at the end.
  std::size_t offset = 0;
  while (mono_.size() - offset >= chunk_) {
    const bool resampled = process_chunk(offset, sink);
    offset += chunk_;
    // The offset has already passed the failed chunk, so it is dropped and not tried again. Later
    // full chunks stay in `mono_` until the next push.
    if (!resampled) break;
  }
  mono_.erase(mono_.begin(), mono_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void AudioPipeline::downmix(std::span<const float> samples) {
  if (channels_ == 1) {
    mono_.insert(mono_.end(), samples.begin(), samples.end());
    return;
  }
  // The division rounds down, so samples should hold whole frames: seven stereo samples count as
  // three frames and the last one is ignored.
  const std::size_t frames = samples.size() / channels_;
  const auto divisor = static_cast<float>(channels_);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    float sum = 0.0f;
    for (std::size_t channel = 0; channel < channels_; ++channel) sum += samples[frame * channels_ + channel];
    mono_.push_back(sum / divisor);
  }
}

bool AudioPipeline::process_chunk(std::size_t offset, const BlockSink& sink) {
  const std::span<const float> chunk(mono_.data() + offset, chunk_);
  if (!resampler_) {
    append_converted(chunk);
    cut_blocks(sink);
    return true;
  }
  const auto produced = resampler_->process(chunk, chunk_out_);
  if (!produced) {
    log::error(kLogTarget, "resampler failure — dropping block", {{"e", produced.error()}});
    return false;
  }
  append_converted(std::span<const float>(chunk_out_.data(), *produced));
  cut_blocks(sink);
  return true;
}

void AudioPipeline::append_converted(std::span<const float> samples) {
  for (const float sample : samples) out_.push_back(to_sample(sample));
}

void AudioPipeline::cut_blocks(const BlockSink& sink) {
  std::size_t offset = 0;
  while (out_.size() - offset >= kBlockSamples) {
    // The span points into `out_` and holds only during the call, since the erase below shifts the
    // samples. A sink that keeps them must copy them.
    sink(std::span<const std::int16_t>(out_).subspan(offset, kBlockSamples));
    offset += kBlockSamples;
  }
  out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace ulo::audio
