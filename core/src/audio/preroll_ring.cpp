/*
 * Holds the newest samples up to a fixed capacity in a circular buffer and hands them over oldest
 * first. Taking them empties the ring, and clearing also zeroes the memory, as does destruction.
 */
#include "ulo/audio/preroll_ring.hpp"

#include <algorithm>

namespace ulo::audio {

PrerollRing::PrerollRing(std::size_t capacity) : buffer_(capacity, 0) {}

PrerollRing::~PrerollRing() { clear(); }

void PrerollRing::push(std::span<const std::int16_t> samples) {
  const std::size_t capacity = buffer_.size();
  if (capacity == 0) return;
  // Only the newest `capacity` samples can stay.
  if (samples.size() > capacity) samples = samples.last(capacity);
  for (const auto sample : samples) {
    buffer_[next_] = sample;
    next_ = (next_ + 1) % capacity;
  }
  size_ = std::min(capacity, size_ + samples.size());
}

std::vector<std::int16_t> PrerollRing::take() {
  const std::size_t capacity = buffer_.size();
  std::vector<std::int16_t> held;
  held.reserve(size_);
  // Adding the capacity keeps the subtraction from wrapping: with capacity 5, next_ 1 and size_ 3
  // the oldest is at 3, and reading goes 3, 4, 0.
  const std::size_t oldest = (next_ + capacity - size_) % std::max<std::size_t>(capacity, 1);
  for (std::size_t i = 0; i < size_; ++i) held.push_back(buffer_[(oldest + i) % capacity]);
  clear();
  return held;
}

void PrerollRing::clear() {
  std::ranges::fill(buffer_, std::int16_t{0});
  next_ = 0;
  size_ = 0;
}

}  // namespace ulo::audio
