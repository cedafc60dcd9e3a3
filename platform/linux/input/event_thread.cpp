/*
 * Runs a loop on its own thread that takes turns between posted tasks, X events and a timer
 * callback, and sleeps in poll when there is nothing to do. Other threads come in through run and
 * wake, whose byte in the pipe ends the sleep. The task queue, the counters and the stop flag are
 * shared under the mutex, while the timer's deadline stays local to the loop.
 */
#include "event_thread.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ulo::platform::x11 {

EventThread::EventThread(Display* display, EventHandler on_event, TimerHandler on_timer)
    : display_(display), on_event_(std::move(on_event)), on_timer_(std::move(on_timer)) {
  // Non-blocking, so wake does not stall on a full pipe and the loop can read until it is empty.
  // poll skips a descriptor of -1.
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  thread_ = std::thread([this] { loop(); });
}

EventThread::~EventThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  for (const int fd : wake_pipe_) {
    if (fd >= 0) close(fd);
  }
}

void EventThread::wake() {
  const char byte = 1;
  if (wake_pipe_[1] >= 0) (void)!write(wake_pipe_[1], &byte, 1);
}

void EventThread::run(const std::function<void()>& task) {
  // Waiting on the thread itself would never end, as only it runs tasks.
  if (std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  std::unique_lock lock(mutex_);
  tasks_.push_back(task);
  const auto ticket = ++posted_;
  lock.unlock();
  wake();
  lock.lock();
  // Tasks finish in posting order, so ticket 5 is done once finished_ reaches 5. As the caller
  // waits, a task may capture its locals by reference.
  done_.wait(lock, [&] { return finished_ >= ticket; });
}

void EventThread::drain_tasks() {
  std::unique_lock lock(mutex_);
  while (!tasks_.empty()) {
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked so that other threads can post while the task runs.
    lock.unlock();
    task();
    lock.lock();
    ++finished_;
    done_.notify_all();
  }
}

void EventThread::loop() {
  std::optional<Clock::time_point> next_timer;
  while (true) {
    drain_tasks();
    {
      std::lock_guard lock(mutex_);
      // Checked after the drain, so tasks queued before the stop still run.
      if (stopping_) return;
    }
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      on_event_(event);
      // An event may have moved the timer's deadline.
      next_timer.reset();
    }
    // Without a stored deadline the handler runs on every pass.
    if (on_timer_ && (!next_timer || Clock::now() >= *next_timer)) next_timer = on_timer_();
    // Tasks and the timer may have queued events or requests: handle them
    // before sleeping.
    XFlush(display_);
    // Events already read into Xlib's queue would not wake poll.
    if (XPending(display_) > 0) continue;
    int timeout_ms = -1;
    if (next_timer) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next_timer - Clock::now()).count();
      timeout_ms = static_cast<int>(std::max<long>(0, left));
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    poll(fds, 2, timeout_ms);
    if (fds[1].revents & POLLIN) {
      char buffer[64];
      while (read(wake_pipe_[0], buffer, sizeof buffer) > 0) {
      }
      // A wake-up may mean the timer wants to run earlier.
      next_timer.reset();
    }
  }
}

}  // namespace ulo::platform::x11
