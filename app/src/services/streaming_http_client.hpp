#pragma once
// An HTTP client for streamed model answers (libcurl). One instance keeps a
// pool of open connections, DNS and TLS sessions that every exchange on it
// reuses, from any thread; each exchange is bounded by a connect time-out, a
// longest silence while waiting or reading, and a total time-out.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ulo/error.hpp"
#include "ulo/llm/routes.hpp"

namespace ulo::llm {

struct HttpTimeouts {
  std::chrono::milliseconds connect{1500};
  std::chrono::milliseconds read_silence{7000};
  std::chrono::milliseconds total{30000};
};

enum class HttpMethod { post, get };

struct StreamingPost {
  HttpRoute route;
  std::optional<std::string> body;  // none: a POST without a body
  HttpTimeouts timeouts;
  HttpMethod method = HttpMethod::post;  // a GET sends no body
};

struct HttpStatus {
  long code = 0;
  std::string reason;  // "Unauthorized"; may be empty for unusual codes

  bool is_success() const { return code >= 200 && code <= 299; }
  // "401 Unauthorized"
  std::string text() const;
};

struct ResponseHandler {
  // Called once the final status line and headers have arrived.
  std::function<void(const HttpStatus&)> on_status;
  // Called with each body chunk; returning false ends the exchange.
  std::function<bool(std::string_view chunk)> on_chunk;
};

enum class TransferFailure {
  timed_out,    // connect, silence or total time-out
  send_failed,  // nothing usable came back
  read_failed,  // the body broke off after the status
  stopped,      // the handler asked to stop
};

struct TransferError {
  TransferFailure kind;
  std::string detail;
};

struct HttpExchange {
  HttpStatus status;
  long new_connections = 0;  // 0 when a pooled connection was reused
};

class StreamingHttpClient {
 public:
  static std::expected<std::unique_ptr<StreamingHttpClient>, std::string> create();
  ~StreamingHttpClient();
  StreamingHttpClient(const StreamingHttpClient&) = delete;
  StreamingHttpClient& operator=(const StreamingHttpClient&) = delete;

  std::expected<HttpExchange, TransferError> post(const StreamingPost& request, const ResponseHandler& handler);

 private:
  struct Pool;
  explicit StreamingHttpClient(std::unique_ptr<Pool> pool);
  std::unique_ptr<Pool> pool_;
};

// A process-wide client built on first use. A failed build is retried by the
// next call rather than remembered.
class LazyStreamingClient {
 public:
  std::expected<StreamingHttpClient*, std::string> get();

 private:
  std::mutex mutex_;
  std::unique_ptr<StreamingHttpClient> client_;
};

// A streamed answer refused by its status: the status and the start of the
// body (empty when it could not be read).
struct RefusedAnswer {
  HttpStatus status;
  std::string body;
};

using AnswerFailure = std::variant<RefusedAnswer, TransferError>;

// Posts `request` and gives each body chunk of a successful status to
// `on_chunk` (returning false ends the exchange early; that is not a
// failure). A refused status or a failed transfer is the failure.
std::expected<void, AnswerFailure> post_for_answer(StreamingHttpClient& client, const StreamingPost& request,
                                                   const std::function<bool(std::string_view chunk)>& on_chunk);

// The network error a failed answer gives its caller: `service` names it in
// the messages ("cleanup HTTP 401 Unauthorized: …"); a time-out reads
// `too_slow`.
AppError answer_failure_error(const AnswerFailure& failure, std::string_view service, std::string_view too_slow);

}  // namespace ulo::llm
