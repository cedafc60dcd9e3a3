#pragma once
// What the microphone heard last while it waits open between dictations: the
// newest 300 ms of 16 kHz samples, overwritten as blocks come, in memory only.
// Taking the samples empties the ring and clearing it wipes them, so what it
// held can never come back with a later dictation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ulo/audio/format.hpp"

namespace ulo::audio {

inline constexpr std::size_t kPrerollSamples = kSampleRate * 300 / 1'000;

class PrerollRing {
 public:
  // Sized once: pushing never allocates.
  explicit PrerollRing(std::size_t capacity = kPrerollSamples);
  PrerollRing(const PrerollRing&) = delete;
  PrerollRing& operator=(const PrerollRing&) = delete;
  PrerollRing(PrerollRing&&) noexcept = default;
  PrerollRing& operator=(PrerollRing&&) noexcept = default;
  ~PrerollRing();

  // Keeps the newest `capacity` samples of what was pushed so far.
  void push(std::span<const std::int16_t> samples);
  // The samples held, oldest first; the ring is cleared.
  std::vector<std::int16_t> take();
  // Forgets what is held, overwriting it.
  void clear();

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return buffer_.size(); }

 private:
  std::vector<std::int16_t> buffer_;
  std::size_t next_ = 0;  // where the next sample goes
  std::size_t size_ = 0;
};

}  // namespace ulo::audio
