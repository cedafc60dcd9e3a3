/*
 * Moves hotkey events from the threads that send them to one worker thread, which hands them to
 * the handler one at a time. The worker runs until the queue is closed, and shut_down() closes it
 * and then joins the thread. The slot shares ownership of the dispatcher, so a send under way
 * keeps its dispatcher alive even when take() empties the slot meanwhile.
 */
#include "shortcuts/hotkey_dispatcher.hpp"

#include <cassert>
#include <utility>

#include <pthread.h>

#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {
}

std::string_view name_of(HotkeyEvent event) {
  switch (event) {
    case HotkeyEvent::RecordPressed: return "RecordPressed";
    case HotkeyEvent::RecordReleased: return "RecordReleased";
    case HotkeyEvent::CommandPressed: return "CommandPressed";
    case HotkeyEvent::CommandReleased: return "CommandReleased";
    case HotkeyEvent::RecordInterrupted: return "RecordInterrupted";
    case HotkeyEvent::CommandInterrupted: return "CommandInterrupted";
    case HotkeyEvent::RecordToggled: return "RecordToggled";
    case HotkeyEvent::CommandToggled: return "CommandToggled";
  }
  // Reached only by a value outside the enum; without a default case the compiler can warn about
  // an event added but not named here.
  return "unknown";
}

HotkeyDispatcher::HotkeyDispatcher(Handler handle) : queue_(std::make_shared<Channel<HotkeyEvent>>()) {
  // The thread holds its own reference to the queue and its own handler, and captures nothing of
  // the dispatcher object itself.
  loop_ = std::thread([queue = queue_, handle = std::move(handle)] {
    pthread_setname_np(pthread_self(), "ulo-voice-keys");
    while (auto event = queue->receive()) {
      try {
        handle(*event);
      } catch (const std::exception& error) {
        // A failure never ends the loop.
        log::error(log_targets::hotkeys, "hotkey event handler failed",
                   {{"event", name_of(*event)}, {"error", error.what()}});
      }
    }
  });
}

HotkeyDispatcher::~HotkeyDispatcher() { shut_down(); }

void HotkeyDispatcher::shut_down() {
  queue_->close();
  // A thread cannot join itself, so a call from within the handler returns without waiting. After
  // a first join the thread is no longer joinable, which lets the destructor repeat an explicit
  // shut-down.
  if (loop_.joinable() && loop_.get_id() != std::this_thread::get_id()) loop_.join();
}

void HotkeyDispatcherSlot::install(std::shared_ptr<HotkeyDispatcher> dispatcher) {
  std::lock_guard lock(mutex_);
  assert(!dispatcher_ && "hotkey dispatcher installed twice");
  dispatcher_ = std::move(dispatcher);
}

std::shared_ptr<HotkeyDispatcher> HotkeyDispatcherSlot::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(dispatcher_, nullptr);
}

std::shared_ptr<HotkeyDispatcher> HotkeyDispatcherSlot::get() const {
  std::lock_guard lock(mutex_);
  return dispatcher_;
}

void HotkeyDispatcherSlot::send(HotkeyEvent event) const {
  // get() releases the slot's mutex before the event is queued.
  const auto dispatcher = get();
  if (!dispatcher) {
    log::error(log_targets::hotkeys, "hotkey dispatcher not initialized", {{"event", name_of(event)}});
  } else if (!dispatcher->send(event)) {
    log::error(log_targets::hotkeys, "hotkey dispatcher task is gone", {{"event", name_of(event)}});
  }
}

}  // namespace ulo::app
