/*
 * Accepts loopback connections on one thread and handles them one after another: read a request,
 * record it, answer, close. The raw text is split into lines here, so a header with an empty value
 * survives. A request is recorded before its answer is sent, so a client that has its answer will
 * find the request in requests(). The list is shared with the callers under a mutex, and an atomic
 * flag ends the loop.
 */
#pragma once
// A loopback HTTP server that keeps every request's header lines exactly as
// they came over the wire: httplib's parser drops a header sent with an empty
// value, which is what some requests must carry. Each request gets an empty
// 200 answer and its connection is closed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ulo::testing_support {

struct RawRequest {
  std::string request_line;               // "POST /v1/messages HTTP/1.1"
  std::vector<std::string> header_lines;  // as sent, without the line end
  std::string body;

  // The value of the first header line named `name` (any case), trimmed;
  // none when no such line was sent.
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& line : header_lines) {
      const auto colon = line.find(':');
      if (colon == std::string::npos || !same_name(std::string_view(line).substr(0, colon), name)) continue;
      // "X-Key:  abc " gives "abc", while a bare "X-Key:" gives an empty string, which differs
      // from nullopt for a header that was not sent.
      auto value = std::string_view(line).substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      return std::string(value);
    }
    return std::nullopt;
  }

 private:
  static bool same_name(std::string_view left, std::string_view right) {
    // The casts matter because std::tolower is undefined for negative char values other than EOF.
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  }
};

class RawRequestServer {
 public:
  RawRequestServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the system for a free one, and getsockname reads back which it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // A constructor that throws gets no destructor call, so the socket has to be closed here.
      if (listener_ >= 0) ::close(listener_);
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The socket is listening by now, so clients can connect as soon as the constructor returns,
    // even before the thread first polls.
    thread_ = std::thread([this] { serve(); });
  }

  // Joins before closing the listener, because the thread still polls and accepts on it. When idle
  // this takes about one poll interval; a request being read is finished or times out first.
  ~RawRequestServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }

  RawRequestServer(const RawRequestServer&) = delete;
  RawRequestServer& operator=(const RawRequestServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<RawRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  static constexpr int kPollMs = 20;
  // Applies to each wait for more bytes, not to the request as a whole.
  static constexpr int kReadTimeoutMs = 10'000;

  void serve() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The short time-out brings the loop back to the stop flag when nobody connects.
      if (::poll(&waiting, 1, kPollMs) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      // A request cut off by a close or time-out is neither recorded nor answered; its connection
      // is just closed.
      if (auto request = read_request(connection)) {
        {
          const std::lock_guard lock(mutex_);
          requests_.push_back(std::move(*request));
        }
        // MSG_NOSIGNAL turns a client that has already gone into a failed send instead of a
        // SIGPIPE that would end the process.
        constexpr std::string_view answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      ::close(connection);
    }
  }

  // Appends what arrives within the read time-out; false on close or silence.
  static bool read_more(int connection, std::string& received) {
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, kReadTimeoutMs) <= 0) return false;
    char buffer[4096];
    const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  static std::optional<RawRequest> read_request(int connection) {
    std::string received;
    std::size_t head_end;
    // Searches all bytes received so far, so a blank line split across two reads is still found.
    while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more(connection, received)) return std::nullopt;
    }
    RawRequest request;
    std::string_view head(received.data(), head_end);
    // The last line has no line end within head, so its end falls back to head.size(). For "GET /
    // HTTP/1.1\r\nA: b", 20 characters long, the lines span 0 to 14 and 16 to 20; start then
    // becomes 22 and the loop stops.
    for (std::size_t start = 0; start <= head.size();) {
      const auto end = std::min(head.find("\r\n", start), head.size());
      const auto line = std::string(head.substr(start, end - start));
      if (request.request_line.empty()) {
        request.request_line = line;
      } else {
        request.header_lines.push_back(line);
      }
      start = end + 2;
    }
    // A missing or non-numeric length counts as 0, so no further body bytes are awaited.
    const auto length = std::strtoul(request.header("content-length").value_or("0").c_str(), nullptr, 10);
    // Reads may run past the head, so the body starts with what is already here, after the 4 bytes
    // of the blank line. With a length of 10 and 6 bytes present, reading goes on until at least 4
    // more arrive.
    request.body = received.substr(head_end + 4);
    while (request.body.size() < length) {
      if (!read_more(connection, request.body)) return std::nullopt;
    }
    return request;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RawRequest> requests_;
};

}  // namespace ulo::testing_support
