#pragma once
// One HTTP/1.1 POST to a port of this machine's loopback address, over a plain
// socket: what `ulo-voice toggle` needs to reach the page bridge, without an
// HTTP library (and the TLS and compression libraries it would load).

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace ulo::app {

struct HttpAnswer {
  int status = 0;
  std::string body;
};

// What went wrong, named as cpp-httplib names it ("Connection", "Write",
// "Read"), so that messages stay the ones users and scripts already know.
struct HttpFailure {
  std::string name;
};

// POSTs `body` (JSON) to 127.0.0.1:`port``path` with `Authorization:
// Bearer <token>`; `read_timeout` bounds each wait for the answer. The path's
// bytes other than letters, digits and "/-._~" are percent-encoded.
std::expected<HttpAnswer, HttpFailure> post_json_to_loopback(int port, std::string_view path, std::string_view token,
                                                             std::string_view body,
                                                             std::chrono::milliseconds read_timeout);

}  // namespace ulo::app
