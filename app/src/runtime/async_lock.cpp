#include "runtime/async_lock.hpp"

namespace ulo::app {

void AsyncLock::acquire(std::function<void()> holder) {
  {
    const std::lock_guard lock(mutex_);
    if (held_) {
      waiting_.push_back(std::move(holder));
      return;
    }
    held_ = true;
  }
  holder();
}

void AsyncLock::release() {
  std::function<void()> next;
  {
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  next();
}

}  // namespace ulo::app
