#pragma once
// The bridge's connections. A connection waits for its next request in one
// poller thread, which also reads the request's head, costing no thread of
// its own (a browser's spare sockets, a kept-alive client, a thousand idle
// or half-sent heads of a hostile local user); once its head is complete it
// gets a thread for that request, so neither unfinished heads nor long-lived
// event streams take the threads that serve commands. Past the limits a
// connection is closed at once, and a thread that cannot start costs only
// that connection.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ulo::app {

struct ConnectionLimits {
  std::size_t max_threads = 256;    // requests being served, event streams included
  std::size_t max_waiting = 4096;   // connections waiting for a request
  std::chrono::milliseconds idle = std::chrono::seconds(5);  // then a waiting connection is closed
  // A head still unfinished at this size goes to a thread all the same,
  // whose HTTP server refuses it.
  std::size_t max_head = 8192;
};

class ConnectionThreads {
 public:
  // Serves one request on the socket, whose first bytes (its head, complete
  // or past max_head) were read already; true keeps the connection for the next.
  using Serve = std::function<bool(int socket, std::string head)>;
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
    std::string head;  // what the client sent of its next request so far
  };
  enum class Read { waiting, complete, closed };
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
  };

  void poll_waiting();
  // Moves newly admitted sockets into `waiting`; false once stopping.
  bool take_admitted(std::vector<Waiting>& waiting);
  // Reads what the socket holds into the connection's head.
  Read read_head(Waiting& connection) const;
  void serve_on_thread(int socket, std::string head);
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
