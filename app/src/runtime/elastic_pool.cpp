#include "runtime/elastic_pool.hpp"

#include <algorithm>
#include <exception>

#include "ulo/log.hpp"

namespace ulo::app {

ElasticPool::ElasticPool(std::size_t initial_threads, std::size_t max_threads)
    : max_threads_(std::max<std::size_t>(max_threads, 1)) {
  const std::lock_guard lock(mutex_);
  for (std::size_t index = 0; index < std::min(initial_threads, max_threads_); ++index) start_thread();
}

ElasticPool::~ElasticPool() { stop(); }

void ElasticPool::start_thread() { threads_.emplace_back([this] { work(); }); }

void ElasticPool::post(std::function<void()> task) {
  const std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(task));
  if (idle_ < queue_.size() && threads_.size() < max_threads_) {
    start_thread();
  } else {
    wake_.notify_one();
  }
}

// A task that throws must not take the process down with it.
void ElasticPool::run(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& error) {
    log::error("ulo_voice::runtime", "a background task failed", {{"error", error.what()}});
  } catch (...) {
    log::error("ulo_voice::runtime", "a background task failed", {{"error", "unknown exception"}});
  }
}

void ElasticPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    run(task);
    task = nullptr;  // its captures die outside the lock
    lock.lock();
  }
}

void ElasticPool::stop() {
  std::vector<std::thread> joining;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    joining.swap(threads_);
  }
  wake_.notify_all();
  for (auto& thread : joining) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // stopped from its own work: it returns right after
    } else {
      thread.join();
    }
  }
}

std::size_t ElasticPool::threads() const {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace ulo::app
