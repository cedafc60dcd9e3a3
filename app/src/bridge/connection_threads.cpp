#include "bridge/connection_threads.hpp"

#include <thread>

namespace ulo::app {

void ConnectionThreads::enqueue(std::function<void()> connection) {
  {
    const std::lock_guard lock(count_->mutex);
    ++count_->running;
  }
  std::thread([count = count_, connection = std::move(connection)] {
    connection();
    const std::lock_guard lock(count->mutex);
    --count->running;
    count->changed.notify_all();
  }).detach();
}

void ConnectionThreads::shutdown() {
  std::unique_lock lock(count_->mutex);
  count_->changed.wait(lock, [this] { return count_->running == 0; });
}

}  // namespace ulo::app
