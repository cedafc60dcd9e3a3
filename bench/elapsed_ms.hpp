#pragma once
// The milliseconds since a moment of the steady clock: how the dictation
// benchmarks time what they report.

#include <chrono>

namespace ulo::bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace ulo::bench
