#pragma once
// The bridge's connection runner: one thread per open connection, so that
// long-lived event streams never take the threads that serve commands.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <httplib.h>

namespace ulo::app {

class ConnectionThreads : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> connection) override;
  // Waits for every connection to end (the server has closed its socket and
  // the event streams by then).
  void shutdown() override;

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
  };
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

}  // namespace ulo::app
