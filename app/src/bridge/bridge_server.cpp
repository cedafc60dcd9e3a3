#include "bridge/bridge_server.hpp"

#include <fcntl.h>
#include <sys/socket.h>

#include "bridge/socket_stream.hpp"

namespace ulo::app {
namespace {

constexpr auto write_timeout = std::chrono::seconds(5);

// The listener's own queue: it runs the hand-over on the listener thread,
// and at stop ends every connection.
class HandOver : public httplib::TaskQueue {
 public:
  explicit HandOver(ConnectionThreads& connections) : connections_(connections) {}
  void enqueue(std::function<void()> hand_over) override { hand_over(); }
  void shutdown() override { connections_.shutdown(); }

 private:
  ConnectionThreads& connections_;
};

}  // namespace

BridgeServer::BridgeServer(ConnectionLimits limits, std::chrono::milliseconds request_time)
    : request_time_(request_time),
      connections_([this](int socket, std::string head) { return serve_requests(socket, std::move(head)); }, limits) {
  new_task_queue = [this] { return new HandOver(connections_); };
  // The time a kept-alive connection may wait, as the client is told.
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
}

void BridgeServer::deepen_backlog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool BridgeServer::process_and_close_socket(socket_t socket) {
  // Programs the application starts never inherit a client's connection.
  ::fcntl(socket, F_SETFD, FD_CLOEXEC);
  connections_.admit(socket);
  return true;
}

bool BridgeServer::serve_requests(int socket, std::string head) {
  BridgeSocketStream stream(socket, connections_.stop_descriptor(), write_timeout, std::move(head));
  do {
    stream.set_read_deadline(BridgeSocketStream::Clock::now() + request_time_);
    bool connection_closed = false;
    if (!process_request(stream, false, connection_closed, nullptr) || connection_closed) return false;
  } while (stream.has_buffered_input());
  return svr_sock_ != INVALID_SOCKET;
}

}  // namespace ulo::app
