#pragma once
// Posting work to the GTK main loop and waiting for answers from it.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace ulo::platform {

class MainThread {
 public:
  MainThread() : id_(std::this_thread::get_id()) {}

  bool current() const { return std::this_thread::get_id() == id_; }
  // Queued behind the work already posted, even from the main thread.
  void post(std::function<void()> work) const;
  // On the main thread at once; from elsewhere, queued and not awaited.
  void run(std::function<void()> work) const {
    if (current()) return work();
    post(std::move(work));
  }
  // The answer of `query`, computed on the main thread; nothing when the loop
  // does not answer in time (e.g. it has stopped).
  template <typename F>
  auto ask(F query) const -> std::optional<std::invoke_result_t<F>> {
    if (current()) return query();
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<R>>();
    auto answer = promise->get_future();
    post([promise, query] { promise->set_value(query()); });
    if (answer.wait_for(std::chrono::seconds(2)) != std::future_status::ready) return std::nullopt;
    return answer.get();
  }

 private:
  std::thread::id id_;
};

}  // namespace ulo::platform
