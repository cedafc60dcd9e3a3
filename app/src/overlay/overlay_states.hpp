#pragma once
// The states a session shows on the overlay, and how long its last one stays.

#include <chrono>
#include <string_view>

namespace ulo::app {

namespace overlay_state {
inline constexpr std::string_view idle = "idle";
inline constexpr std::string_view listening = "listening";
inline constexpr std::string_view processing = "processing";
inline constexpr std::string_view done = "done";
inline constexpr std::string_view error = "error";
}  // namespace overlay_state

// How long a session's last state stays on the overlay before it goes idle.
namespace overlay_dismissal {
inline constexpr std::chrono::milliseconds after_done{700};
inline constexpr std::chrono::milliseconds after_error{2'400};
// Long enough to reach the overlay's retry button.
inline constexpr std::chrono::milliseconds after_kept_failure{8'000};
}  // namespace overlay_dismissal

}  // namespace ulo::app
