#pragma once
// The asynchronous task runtime: a few task threads that only run short,
// non-waiting work (asynchronous command steps, timers), and a growing
// blocking pool for work that waits (recognition, file and network I/O,
// SQLite, the secret store, clipboard, key synthesis).

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace ulo::app {

class Runtime {
 public:
  explicit Runtime(std::size_t task_threads = 2, std::size_t blocking_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void post(std::function<void()> task);
  void post_blocking(std::function<void()> task);
  // Runs `task` on the task pool once `delay` has passed; no thread waits
  // meanwhile. Dropped when the runtime stops first.
  void post_after(std::chrono::milliseconds delay, std::function<void()> task);

  // Runs `work` as a task and returns its future.
  template <typename F>
  auto spawn(F work) -> std::future<std::invoke_result_t<F>> {
    return submit(std::move(work), false);
  }
  template <typename F>
  auto spawn_blocking(F work) -> std::future<std::invoke_result_t<F>> {
    return submit(std::move(work), true);
  }

  // Stops accepting work and joins every thread (queued work is dropped).
  void stop();

 private:
  template <typename F>
  auto submit(F work, bool blocking) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
    auto future = task->get_future();
    auto run = [task] { (*task)(); };
    blocking ? post_blocking(run) : post(run);
    return future;
  }

  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace ulo::app
