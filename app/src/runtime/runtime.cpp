#include "runtime/runtime.hpp"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include "runtime/elastic_pool.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

// Enough for every long call a desktop session can have running at once.
constexpr std::size_t kMaxBlockingThreads = 64;

// A task that throws is logged; it never ends a pool thread or the process.
std::function<void()> guarded(std::function<void()> task) {
  return [task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& error) {
      log::error("ulo_voice::runtime", "a task failed", {{"error", error.what()}});
    } catch (...) {
      log::error("ulo_voice::runtime", "a task failed", {{"error", "unknown exception"}});
    }
  };
}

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

void Runtime::post(std::function<void()> task) { asio::post(pools_->tasks, guarded(std::move(task))); }

void Runtime::post_blocking(std::function<void()> task) { pools_->blocking.post(std::move(task)); }

void Runtime::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<asio::steady_timer>(pools_->tasks.get_executor(), delay);
  timer->async_wait([timer, task = guarded(std::move(task))](const std::error_code& error) {
    if (!error) task();
  });
}

void Runtime::stop() {
  pools_->tasks.stop();
  pools_->tasks.join();
  pools_->blocking.stop();
}

}  // namespace ulo::app
