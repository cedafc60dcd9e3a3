#pragma once
// The bridge's connections. A connection waits for its next request in one
// poller thread, costing no thread of its own (a browser's spare sockets, a
// kept-alive client, a thousand idle sockets of a hostile local user); once
// it has something to read it gets a thread for that request, so long-lived
// event streams never take the threads that serve commands. Past the limits a
// connection is closed at once, and a thread that cannot start costs only
// that connection.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ulo::app {

struct ConnectionLimits {
  std::size_t max_threads = 256;    // requests being served, event streams included
  std::size_t max_waiting = 4096;   // connections waiting for a request
  std::chrono::milliseconds idle = std::chrono::seconds(5);  // then a waiting connection is closed
};

class ConnectionThreads {
 public:
  // Serves one request on the socket; true keeps the connection for the next.
  using Serve = std::function<bool(int socket)>;
  // Starts `body` on a thread of its own; throws std::system_error when it cannot.
  using StartThread = std::function<void(std::function<void()> body)>;

  ConnectionThreads(Serve serve, ConnectionLimits limits, StartThread start_thread = start_detached);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // Takes the socket over: it is served, or closed.
  void admit(int socket);
  // Closes the waiting connections, wakes the served ones (see
  // stop_descriptor) and waits for their threads to end.
  void shutdown();
  // Readable once shutdown() has begun: every wait of a served request polls it.
  int stop_descriptor() const { return stop_descriptor_; }
  std::size_t threads_running() const;

  static void start_detached(std::function<void()> body);

 private:
  struct Waiting {
    int socket;
    std::chrono::steady_clock::time_point since;
  };
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
  };

  void poll_waiting();
  // Moves newly admitted sockets into `waiting`; false once stopping.
  bool take_admitted(std::vector<Waiting>& waiting);
  void serve_on_thread(int socket);
  void end_thread();

  Serve serve_;
  ConnectionLimits limits_;
  StartThread start_thread_;
  int stop_descriptor_;
  int wake_descriptor_;
  mutable std::mutex mutex_;
  std::vector<int> admitted_;
  std::size_t waiting_count_ = 0;
  bool stopping_ = false;
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
  std::thread poller_;
};

}  // namespace ulo::app
