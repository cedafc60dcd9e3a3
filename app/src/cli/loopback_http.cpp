/*
 * Posts JSON to a port of this machine over a plain socket and returns the status and body of the
 * answer. post_json_to_loopback connects, sends the whole request, then collects bytes; after each
 * read, complete_answer parses everything received so far from the start and says whether the
 * answer is whole. That makes the parsing functions free of state: an empty result means "not
 * yet", and becomes a failure when the peer closes. Failures carry the name of the stage that
 * failed.
 */
#include "cli/loopback_http.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ulo::app {
namespace {

// Owns the descriptor and closes it on every return path; copying is forbidden because two owners
// would close it twice. A failed creation is kept as a negative `fd_` and noticed when connecting.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Works byte by byte: a space (0x20) becomes %20 and "é" in UTF-8 becomes %C3%A9. "?" is encoded
// too, so a command name cannot begin a query, while "/" is kept as a separator.
std::string percent_encoded(std::string_view path) {
  constexpr std::string_view kept = "/-._~";
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || kept.find(c) != std::string_view::npos) {
      encoded += c;
    } else {
      encoded += {'%', hex[byte >> 4], hex[byte & 0x0f]};
    }
  }
  return encoded;
}

std::string request_text(int port, std::string_view path, std::string_view token, std::string_view body) {
  std::string text = "POST " + percent_encoded(path) + " HTTP/1.1\r\n";
  // The bridge accepts a Host made of a loopback name and its own port, so the port has to be
  // written out.
  text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  text += "Authorization: Bearer " + std::string(token) + "\r\n";
  text += "Content-Type: application/json\r\n";
  // Counted in bytes, not characters, as the peer reads exactly this many after the blank line.
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "Connection: close\r\n\r\n";
  text += body;
  return text;
}

bool connect_to_loopback(const Socket& socket, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return socket.fd() >= 0 && ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool send_all(const Socket& socket, std::string_view text) {
  while (!text.empty()) {
    // A send may take only part of the text; what it took is dropped and the rest goes round
    // again.
    const auto sent = ::send(socket.fd(), text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string lowered(text);
  // tolower is undefined for negative values, hence the cast for bytes above 0x7f.
  for (auto& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Reads the leading digits and ignores what follows them: "1a" in base 16 gives 26. No digits or a
// value too large for size_t gives nothing.
std::optional<std::size_t> parse_size(std::string_view digits, int base) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end == digits.data()) return std::nullopt;
  return value;
}

// The head of an answer: its status and how its body is framed.
struct Head {
  // Stays 0 for a status line that cannot be read, which complete_answer treats as no answer.
  int status = 0;
  std::size_t body_start = 0;
  std::optional<std::size_t> content_length;
  bool chunked = false;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void read_header_line(std::string_view line, Head& head) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  // Header names are compared in lower case because HTTP ignores their case.
  const auto name = lower(trimmed(line.substr(0, colon)));
  const auto value = trimmed(line.substr(colon + 1));
  if (name == "content-length") head.content_length = parse_size(value, 10);
  if (name == "transfer-encoding") head.chunked = lower(value).find("chunked") != std::string::npos;
}

// "HTTP/1.1 200 OK\r\n<headers>\r\n\r\n"; nullopt until the whole head is in.
std::optional<Head> parse_head(std::string_view received) {
  const auto end = received.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  Head head;
  // The body begins after the four bytes of the blank-line mark.
  head.body_start = end + 4;
  const auto head_text = received.substr(0, end);
  // With no headers there is no line break left in the head, so npos is cut down to its length.
  const auto first_line_end = std::min(head_text.find("\r\n"), head_text.size());
  const auto status_line = head_text.substr(0, first_line_end);
  if (!status_line.starts_with("HTTP/") || status_line.find(' ') == std::string_view::npos) return head;
  // In "HTTP/1.1 200 OK" the space is at 8, so this takes the three characters from 9: "200".
  const auto code = status_line.substr(status_line.find(' ') + 1, 3);
  head.status = static_cast<int>(parse_size(code, 10).value_or(0));
  for (auto rest = head_text.substr(first_line_end); !rest.empty();) {
    // Each round starts on the line break that ended the line before, and skips it.
    rest.remove_prefix(std::min<std::size_t>(2, rest.size()));
    const auto line_end = std::min(rest.find("\r\n"), rest.size());
    read_header_line(rest.substr(0, line_end), head);
    rest.remove_prefix(line_end);
  }
  return head;
}

// A chunked body decoded; nullopt until its last chunk is in.
std::optional<std::string> dechunked(std::string_view body) {
  std::string decoded;
  while (true) {
    const auto line_end = body.find("\r\n");
    if (line_end == std::string_view::npos) return std::nullopt;
    // A chunk's size line is hexadecimal and may carry an extension after ";", which is cut off.
    const auto size = parse_size(body.substr(0, body.find_first_of(";\r")), 16);
    if (!size) return std::nullopt;
    body.remove_prefix(line_end + 2);
    // "5\r\nhello\r\n0\r\n" gives "hello": the zero size ends the body, and nothing after it is
    // waited for.
    if (*size == 0) return decoded;
    // The chunk's data and its closing line break must both be in before it is taken.
    if (body.size() < *size + 2) return std::nullopt;
    decoded += body.substr(0, *size);
    body.remove_prefix(*size + 2);
  }
}

// The answer once all of it is in `received` (`closed`: the peer has ended
// the connection, which ends a body framed by neither length nor chunks).
std::optional<HttpAnswer> complete_answer(std::string_view received, bool closed) {
  const auto head = parse_head(received);
  if (!head || head->status == 0) return std::nullopt;
  const auto body = received.substr(head->body_start);
  // Chunked framing comes first, so a Content-Length sent along with it is ignored, as HTTP
  // requires.
  if (head->chunked) {
    auto decoded = dechunked(body);
    if (!decoded) return std::nullopt;
    return HttpAnswer{head->status, std::move(*decoded)};
  }
  if (head->content_length) {
    if (body.size() < *head->content_length) return std::nullopt;
    return HttpAnswer{head->status, std::string(body.substr(0, *head->content_length))};
  }
  if (!closed) return std::nullopt;
  return HttpAnswer{head->status, std::string(body)};
}

std::expected<HttpAnswer, HttpFailure> receive_answer(const Socket& socket, std::chrono::milliseconds read_timeout) {
  std::string received;
  char buffer[16384];
  while (true) {
    pollfd ready{socket.fd(), POLLIN, 0};
    // The limit applies to each wait for data, not to the whole answer, so an answer that keeps
    // arriving may take longer.
    const int polled = ::poll(&ready, 1, static_cast<int>(read_timeout.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::unexpected(HttpFailure{"Read"});
    const auto count = ::recv(socket.fd(), buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(HttpFailure{"Read"});
    received.append(buffer, static_cast<std::size_t>(count));
    // A count of 0 means the peer has closed; the parse is tried once more then, since only the
    // close completes a body without framing.
    if (auto answer = complete_answer(received, count == 0)) return std::move(*answer);
    if (count == 0) return std::unexpected(HttpFailure{"Read"});
  }
}

}  // namespace

std::expected<HttpAnswer, HttpFailure> post_json_to_loopback(int port, std::string_view path, std::string_view token,
                                                             std::string_view body,
                                                             std::chrono::milliseconds read_timeout) {
  const Socket socket;
  if (!connect_to_loopback(socket, port)) return std::unexpected(HttpFailure{"Connection"});
  if (!send_all(socket, request_text(port, path, token, body))) return std::unexpected(HttpFailure{"Write"});
  return receive_answer(socket, read_timeout);
}

}  // namespace ulo::app
