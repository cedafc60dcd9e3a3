#include "runtime/runtime.hpp"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include "runtime/elastic_pool.hpp"

namespace ulo::app {
namespace {

// Enough for every long call a desktop session can have running at once.
constexpr std::size_t kMaxBlockingThreads = 64;

}  // namespace

struct Runtime::Pools {
  Pools(std::size_t task_threads, std::size_t blocking_threads)
      : tasks(task_threads), blocking(blocking_threads, kMaxBlockingThreads) {}
  asio::thread_pool tasks;
  ElasticPool blocking;
};

Runtime::Runtime(std::size_t task_threads, std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(task_threads, blocking_threads)) {}

Runtime::~Runtime() { stop(); }

void Runtime::post(std::function<void()> task) { asio::post(pools_->tasks, std::move(task)); }

void Runtime::post_blocking(std::function<void()> task) { pools_->blocking.post(std::move(task)); }

void Runtime::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<asio::steady_timer>(pools_->tasks.get_executor(), delay);
  timer->async_wait([timer, task = std::move(task)](const std::error_code& error) {
    if (!error) task();
  });
}

void Runtime::stop() {
  pools_->tasks.stop();
  pools_->tasks.join();
  pools_->blocking.stop();
}

}  // namespace ulo::app
