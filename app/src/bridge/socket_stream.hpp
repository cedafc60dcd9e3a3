#pragma once
// One bridge connection as the HTTP server reads and writes it: every wait
// also ends when the bridge stops, and reading a request has an overall
// deadline, so a client trickling its header a byte at a time cannot hold a
// thread for longer than that.

#include <chrono>
#include <string>

#include <httplib.h>

namespace ulo::app {

class BridgeSocketStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // `stop_descriptor` becomes readable when the bridge stops; `received` is
  // what was read from the socket already, and is read first.
  BridgeSocketStream(int socket, int stop_descriptor, std::chrono::milliseconds write_timeout,
                     std::string received = {})
      : socket_(socket), stop_descriptor_(stop_descriptor), write_timeout_(write_timeout), buffer_(std::move(received)) {}

  // Reading fails from `deadline` on (the request took too long to arrive).
  void set_read_deadline(Clock::time_point deadline) { read_deadline_ = deadline; }
  // Bytes of a next request already read (a pipelining client).
  bool has_buffered_input() const { return buffer_start_ < buffer_.size(); }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* data, size_t size) override;
  ssize_t write(const char* data, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  // Waits for `events` on the socket until `until`; false on time-out, stop or error.
  bool wait_for(short events, Clock::time_point until) const;

  int socket_;
  int stop_descriptor_;
  std::chrono::milliseconds write_timeout_;
  Clock::time_point read_deadline_ = Clock::time_point::max();
  std::string buffer_;
  std::size_t buffer_start_ = 0;
};

}  // namespace ulo::app
