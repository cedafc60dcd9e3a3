#pragma once
// A thread that owns one X connection: it waits on the connection and on a
// wake-up pipe, hands every X event to a callback, runs tasks posted from
// other threads (so that only this thread ever uses the connection), and
// runs a periodic callback when its deadline is due.

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ulo::platform::x11 {

class EventThread {
 public:
  using Clock = std::chrono::steady_clock;
  using EventHandler = std::function<void(XEvent&)>;
  // Returns the next time it wants to run, or nullopt.
  using TimerHandler = std::function<std::optional<Clock::time_point>()>;

  EventThread(Display* display, EventHandler on_event, TimerHandler on_timer = {});
  ~EventThread();
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  // Runs `task` on the thread and waits for it (runs it at once when called
  // from the thread itself).
  void run(const std::function<void()>& task);
  // Asks the thread to call its timer handler soon.
  void wake();

 private:
  void loop();
  void drain_tasks();

  Display* display_;
  EventHandler on_event_;
  TimerHandler on_timer_;
  int wake_pipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
  std::uint64_t posted_ = 0;
  std::uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ulo::platform::x11
