#include "overlay/overlay_ctl.hpp"

#include "overlay/placement.hpp"
#include "events/event_bus.hpp"
#include "runtime/runtime.hpp"
#include "state/settings_slot.hpp"
#include "ulo/platform/window_shell.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;

constexpr auto resend_delay = 150ms;
constexpr auto liveness_delay = 800ms;
constexpr auto dead_page_after = 10s;
// Lets the desktop finish its switch before the panel is placed again.
constexpr auto desktop_settle_delay = 550ms;

OverlayPosition configured_position(const SettingsSlot& settings) {
  return settings.read([](const VoiceSettings& settings) { return settings.overlay_position; });
}

void configure_overlay_panel(platform::WindowShell& shell) {
  if (auto configured = shell.configure_floating_panel(overlay_label); !configured) {
    log::error(log_targets::overlay, "ns_window() unavailable — overlay may not surface above active app",
               {{"error", configured.error()}});
  }
}

}  // namespace

OverlayCtl::OverlayCtl(OverlayServices services) : services_(services) {}

void OverlayCtl::set_clock(std::function<Clock::time_point()> now) {
  std::lock_guard lock(beat_mutex_);
  now_ = std::move(now);
  last_beat_ = now_();
}

std::uint64_t OverlayCtl::epoch() const {
  std::lock_guard lock(mutex_);
  return epoch_;
}

std::string OverlayCtl::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void OverlayCtl::set_interactive(bool interactive) {
  if (auto set = services_.shell.set_interactive(overlay_label, interactive); !set) {
    log::warn(log_targets::overlay, "run_on_main_thread failed for setIgnoresMouseEvents", {{"err", set.error()}});
  }
}

void OverlayCtl::order_front() {
  if (auto raised = services_.shell.order_front(overlay_label); !raised) {
    log::warn(log_targets::overlay, "run_on_main_thread failed for orderFrontRegardless", {{"err", raised.error()}});
  }
}

std::uint64_t OverlayCtl::surface_overlay() {
  auto& shell = services_.shell;
  std::unique_lock lock(mutex_);
  const auto epoch = ++epoch_;
  if (!shell.has_window(overlay_label)) {
    log::error(log_targets::overlay, "overlay window not found — cannot surface");
    return epoch;
  }
  if (auto placed = position_overlay(shell, overlay_label, configured_position(services_.settings)); !placed) {
    log::warn(log_targets::overlay, "could not position overlay — keeping last position",
              {{"error", placed.error().message()}});
  }
  configure_overlay_panel(shell);
  if (auto shown = shell.show_window(overlay_label); !shown) {
    log::error(log_targets::overlay, "overlay show() failed", {{"error", shown.error()}});
  }
  order_front();
  set_interactive(true);
  log::debug(log_targets::overlay, "overlay window shown", {{"epoch", epoch}});
  lock.unlock();
  services_.runtime.post_after(resend_delay, [this, epoch] { resend_state(epoch); });
  services_.runtime.post_after(liveness_delay, [this, epoch] { check_liveness(epoch); });
  return epoch;
}

// A page that was still loading when the state was first sent gets it again.
void OverlayCtl::resend_state(std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  if (epoch != epoch_) return;
  services_.events.emit("recording:state", {{"state", state_}});
}

void OverlayCtl::check_liveness(std::uint64_t epoch) {
  {
    std::lock_guard lock(mutex_);
    if (epoch != epoch_) return;
  }
  Clock::duration silence;
  {
    std::lock_guard lock(beat_mutex_);
    silence = now_() - last_beat_;
  }
  if (silence <= dead_page_after) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
  log::error(log_targets::overlay, "overlay webview looks dead — reloading it", {{"seconds_since_beat", seconds}});
  if (auto reloaded = services_.shell.run_script(overlay_label, "window.location.reload()"); !reloaded) {
    log::error(log_targets::overlay, "overlay webview reload failed", {{"error", reloaded.error()}});
  }
}

void OverlayCtl::set_overlay_state(std::uint64_t epoch, std::string_view state) {
  std::lock_guard lock(mutex_);
  if (epoch != epoch_) {
    log::debug(log_targets::overlay, "stale overlay state write dropped", {{"epoch", epoch}, {"state", state}});
    return;
  }
  state_ = std::string(state);
  services_.events.emit("recording:state", {{"state", state_}});
}

void OverlayCtl::return_to_idle_locked() {
  state_ = std::string(overlay_state::idle);
  ++epoch_;
  services_.events.emit("recording:state", {{"state", state_}});
  set_interactive(false);
}

void OverlayCtl::schedule_overlay_dismissal(std::uint64_t epoch, std::chrono::milliseconds delay) {
  services_.runtime.post_after(delay, [this, epoch] {
    std::lock_guard lock(mutex_);
    if (epoch != epoch_) {
      log::debug(log_targets::overlay, "stale overlay dismissal dropped", {{"epoch", epoch}});
      return;
    }
    return_to_idle_locked();
  });
}

void OverlayCtl::dismiss_overlay(std::optional<std::uint64_t> epoch) {
  std::lock_guard lock(mutex_);
  if (!epoch || *epoch == epoch_) return_to_idle_locked();
}

void OverlayCtl::reposition_overlay() {
  auto& shell = services_.shell;
  if (!shell.has_window(overlay_label)) return;
  if (auto placed = position_overlay(shell, overlay_label, configured_position(services_.settings)); !placed) {
    log::warn(log_targets::overlay, "reposition_overlay failed — keeping last position",
              {{"error", placed.error().message()}});
  }
}

void OverlayCtl::warm_overlay() {
  auto& shell = services_.shell;
  if (!shell.has_window(overlay_label)) {
    log::warn(log_targets::overlay, "warm_overlay: overlay window not found");
    return;
  }
  configure_overlay_panel(shell);
  if (auto placed = position_overlay(shell, overlay_label, configured_position(services_.settings)); !placed) {
    log::warn(log_targets::overlay, "warm_overlay: could not position overlay", {{"error", placed.error().message()}});
  }
  if (auto shown = shell.show_window(overlay_label); !shown) {
    log::warn(log_targets::overlay, "warm_overlay: show() failed", {{"error", shown.error()}});
    return;
  }
  order_front();
  set_interactive(false);
}

void OverlayCtl::follow_desktop_changes() {
  auto watched = services_.shell.watch_desktop_changes([this] {
    services_.runtime.post_after(desktop_settle_delay, [this] {
      reposition_overlay();
      order_front();
    });
  });
  if (!watched) log::warn(log_targets::overlay, "space-change observer install failed", {{"error", watched.error()}});
}

std::string OverlayCtl::overlay_current_state() {
  {
    std::lock_guard lock(beat_mutex_);
    last_beat_ = now_();
  }
  return state();
}

}  // namespace ulo::app
