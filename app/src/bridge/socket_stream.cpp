/*
 * Carries the bytes of one connection between the socket and the HTTP server, with every blocking
 * wait going through wait_for, which watches the socket and the stop descriptor together. Reads go
 * through a small buffer that may start with bytes received earlier; the socket is read again once
 * that buffer is used up. Reads share one absolute deadline, while each write gets a fresh
 * time-out.
 */
#include "bridge/socket_stream.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace ulo::app {
namespace {

constexpr std::size_t read_chunk = 4096;

// For another address family the port is left as it was and the text is empty.
void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

bool BridgeSocketStream::wait_for(short events, Clock::time_point until) const {
  while (true) {
    const auto now = Clock::now();
    if (now >= until) return false;
    // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of spinning on a zero time-out.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd watched[2] = {{socket_, events, 0}, {stop_descriptor_, POLLIN, 0}};
    // The cap keeps the value within an int when there is no deadline (time_point::max()); a wait
    // that ends early just goes round again.
    const int ready = ::poll(watched, 2, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return false;
    // Tested before the socket, so a stop wins even when data is waiting.
    if (watched[1].revents != 0) return false;
    // Hang-ups and errors count as ready too; the recv or send that follows reports them.
    if (watched[0].revents != 0) return true;
  }
}

bool BridgeSocketStream::is_readable() const {
  return has_buffered_input() || wait_for(POLLIN, read_deadline_);
}

// Writable, and the client has not gone: a vanished event-stream client is
// noticed at the next keep-alive check rather than after a failed write.
bool BridgeSocketStream::is_writable() const {
  pollfd watched{socket_, POLLOUT | POLLRDHUP, 0};
  if (::poll(&watched, 1, 0) < 0) return false;
  if ((watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return false;
  return (watched.revents & POLLOUT) != 0 || wait_for(POLLOUT, Clock::now() + write_timeout_);
}

ssize_t BridgeSocketStream::read(char* data, size_t size) {
  if (!has_buffered_input()) {
    if (!wait_for(POLLIN, read_deadline_)) return -1;
    buffer_.resize(read_chunk);
    const auto received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
    // After an end of stream (0) or an error (-1) the buffer must be empty, or its filler bytes
    // would pass for input.
    buffer_.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
    buffer_start_ = 0;
    if (received <= 0) return received;
  }
  // Asked for 1 byte after 300 arrived, this hands out 1 and leaves 299 for the next calls.
  const auto count = std::min(size, buffer_.size() - buffer_start_);
  std::memcpy(data, buffer_.data() + buffer_start_, count);
  buffer_start_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t BridgeSocketStream::write(const char* data, size_t size) {
  if (!wait_for(POLLOUT, Clock::now() + write_timeout_)) return -1;
  // May send less than `size`; the count tells the caller. MSG_NOSIGNAL turns a closed peer into
  // an error instead of a SIGPIPE that would end the process.
  return ::send(socket_, data, size, MSG_NOSIGNAL);
}

void BridgeSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

void BridgeSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) address_of(address, ip, port);
}

}  // namespace ulo::app
