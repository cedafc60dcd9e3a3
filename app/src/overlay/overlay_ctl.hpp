#pragma once
// The overlay controller: one floating panel whose state overlapping
// dictations share. Every surfacing and every return to idle starts a new
// epoch; state writes and dismissals carry the epoch they belong to, and
// writes from an epoch that has passed are dropped.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "overlay/overlay_states.hpp"

namespace ulo::platform {
class WindowShell;
}

namespace ulo::app {

class EventBus;
class Runtime;
class SettingsSlot;

// What the overlay controller works with: the panel's window, the settings
// that place it, the timers and the events it announces its state with.
struct OverlayServices {
  const SettingsSlot& settings;
  platform::WindowShell& shell;
  Runtime& runtime;
  EventBus& events;
};

inline constexpr std::string_view overlay_label = "overlay";

class OverlayCtl {
 public:
  using Clock = std::chrono::steady_clock;

  explicit OverlayCtl(OverlayServices services);

  // Places, shows and raises the panel and makes it interactive; returns the
  // new epoch.
  std::uint64_t surface_overlay();
  void set_overlay_state(std::uint64_t epoch, std::string_view state);
  // Returns the overlay to idle after `delay` unless its epoch has passed.
  void schedule_overlay_dismissal(std::uint64_t epoch, std::chrono::milliseconds delay);
  // Returns the overlay to idle now: only for the current epoch, always without one.
  void dismiss_overlay(std::optional<std::uint64_t> epoch = std::nullopt);
  // Places the panel by the current setting.
  void reposition_overlay();
  // Start-up: the panel goes on screen once, idle and click-through.
  void warm_overlay();
  // After each switch of desktop, the panel is placed and raised again.
  void follow_desktop_changes();
  // The page's poll: records a heartbeat and answers the state.
  std::string overlay_current_state();

  std::uint64_t epoch() const;
  std::string state() const;

  // The clock of the heartbeat (tests move it).
  void set_clock(std::function<Clock::time_point()> now);

 private:
  void return_to_idle_locked();
  void check_liveness(std::uint64_t epoch);
  void resend_state(std::uint64_t epoch);
  void set_interactive(bool interactive);
  void order_front();

  OverlayServices services_;
  mutable std::mutex mutex_;
  std::string state_ = std::string(overlay_state::idle);
  std::uint64_t epoch_ = 0;
  mutable std::mutex beat_mutex_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
  Clock::time_point last_beat_ = Clock::now();
};

}  // namespace ulo::app
