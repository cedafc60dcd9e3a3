#pragma once
// Counters that stop at their largest value instead of wrapping around.

#include <cstdint>
#include <limits>

namespace ulo {

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace ulo
