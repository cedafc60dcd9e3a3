#pragma once
// The bridge's HTTP server: httplib's request handling on connections that
// ConnectionThreads admits and bounds, read through BridgeSocketStream.

#include <chrono>
#include <string>

#include <httplib.h>

#include "bridge/connection_threads.hpp"

namespace ulo::app {

class BridgeServer : public httplib::Server {
 public:
  // A request (head and body) must arrive within `request_time`.
  explicit BridgeServer(ConnectionLimits limits = {},
                        std::chrono::milliseconds request_time = std::chrono::seconds(5));

  std::size_t threads_running() const { return connections_.threads_running(); }
  // Once bound: a burst of connections (a page's, beside a flood of a local
  // client's) waits in the kernel's queue instead of being dropped, which
  // would cost each one a second of retransmission.
  void deepen_backlog();

 private:
  // Called by the listener for each accepted socket: hands it over at once.
  bool process_and_close_socket(socket_t socket) override;
  // One request, and any a pipelining client has already sent; true when
  // the connection stays open.
  bool serve_requests(int socket, std::string head);

  std::chrono::milliseconds request_time_;
  ConnectionThreads connections_;
};

}  // namespace ulo::app
