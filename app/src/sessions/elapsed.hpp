#pragma once
// Milliseconds on the steady clock since an instant of a session.

#include <chrono>
#include <cstdint>

namespace ulo::app {

inline std::int64_t milliseconds_since(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace ulo::app
