#pragma once
// The hotkey dispatcher: key handlers put events on one unbounded queue and a
// single loop acts on them in arrival order, so a slow start never blocks the
// system's key handling.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "ulo/channel.hpp"

namespace ulo::app {

// The *Interrupted events end a lone-modifier hold that turned out to be
// typing (another key went down while it was held). The *Toggled events come
// from `ulo-voice toggle` / `command-toggle`: start when idle, else stop.
enum class HotkeyEvent {
  RecordPressed,
  RecordReleased,
  CommandPressed,
  CommandReleased,
  RecordInterrupted,
  CommandInterrupted,
  RecordToggled,
  CommandToggled,
};

std::string_view name_of(HotkeyEvent event);

// The sending end of the queue plus the loop that drains it.
class HotkeyDispatcher {
 public:
  using Handler = std::function<void(HotkeyEvent)>;
  // Starts the loop on its own thread; `handle` runs for every event.
  explicit HotkeyDispatcher(Handler handle);
  ~HotkeyDispatcher();
  HotkeyDispatcher(const HotkeyDispatcher&) = delete;
  HotkeyDispatcher& operator=(const HotkeyDispatcher&) = delete;

  // False when the loop has ended.
  bool send(HotkeyEvent event) { return queue_->send(event); }
  // Closes the queue and waits for the loop to finish the queued events.
  void shut_down();

 private:
  std::shared_ptr<Channel<HotkeyEvent>> queue_;
  std::thread loop_;
};

// The shared slot that holds the dispatcher once start-up created it.
class HotkeyDispatcherSlot {
 public:
  void install(std::shared_ptr<HotkeyDispatcher> dispatcher);
  std::shared_ptr<HotkeyDispatcher> get() const;
  // Empties the slot; the dispatcher it held, if any, for its shut-down.
  std::shared_ptr<HotkeyDispatcher> take();
  // Queues the event, logging (and dropping it) when there is no live loop.
  void send(HotkeyEvent event) const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<HotkeyDispatcher> dispatcher_;
};

}  // namespace ulo::app
