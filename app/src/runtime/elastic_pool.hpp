#pragma once
// A pool for work that waits (file and network I/O, recognition, SQLite):
// it starts a thread whenever every thread is busy, up to a ceiling, so a long
// transfer or recognition never holds up a short call queued behind it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ulo::app {

class ElasticPool {
 public:
  ElasticPool(std::size_t initial_threads, std::size_t max_threads);
  ~ElasticPool();
  ElasticPool(const ElasticPool&) = delete;
  ElasticPool& operator=(const ElasticPool&) = delete;

  void post(std::function<void()> task);
  // Drops queued work (destroying it unrun), lets running work finish and
  // joins every thread.
  void stop();
  std::size_t threads() const;

 private:
  void start_thread();  // with mutex_ held
  void work();
  static void run(const std::function<void()>& task);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace ulo::app
