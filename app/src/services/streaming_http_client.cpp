/*
 * Runs HTTP exchanges through libcurl and passes the status and body to callbacks as they arrive.
 * StreamingHttpClient::post takes a Session from the Pool, prepare points its easy handle at
 * buffers on post's stack, run drives it on the calling thread, and the session goes back once the
 * handle has been reset. The callbacks on_header and on_body write into one Transfer, which run
 * reads to measure silence and failure reads to classify an error. post_for_answer builds on post
 * to separate refused answers from streamed ones, and LazyStreamingClient creates the client on
 * first use.
 */
#include "services/streaming_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "ulo/http_reason.hpp"

namespace ulo::llm {
namespace {

using Clock = std::chrono::steady_clock;

// Used both as the idle time before the first TCP probe and as the interval between probes.
constexpr long kTcpKeepAliveSeconds = 60;
// A connection idle for longer than this is closed instead of being reused.
constexpr long kPooledConnectionMaxIdleSeconds = 300;
// Upper bound of one wait, so a slow tick never hides the silence deadline.
constexpr auto kLongestPoll = std::chrono::milliseconds(1000);
// Idle sessions kept for reuse; more only exist while that many run at once.
constexpr std::size_t kIdleSessionsKept = 4;

// unique_ptr calls a deleter only for a non-null pointer, so a handle whose creation failed needs
// no special case.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// One exchange in progress, seen by the libcurl callbacks.
struct Transfer {
  explicit Transfer(const ResponseHandler& response_handler) : handler(response_handler) {}

  const ResponseHandler& handler;
  // Starts at construction, so connecting and waiting for the first header count as silence. Only
  // on_header and on_body move it forward.
  Clock::time_point last_activity = Clock::now();
  HttpStatus status;
  bool status_reported = false;
  bool stopped = false;
};

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

// "HTTP/1.1 401 Unauthorized" or "HTTP/2 401"
void read_status_line(std::string_view line, HttpStatus& status) {
  // A line without a space leaves the status as it was. In "HTTP/2 401" there is no second space,
  // so the code is 401 and the reason stays empty.
  const auto code_start = line.find(' ');
  if (code_start == std::string_view::npos) return;
  const auto rest = line.substr(code_start + 1);
  const auto code_end = rest.find(' ');
  status.code = std::strtol(std::string(rest.substr(0, code_end)).c_str(), nullptr, 10);
  status.reason = code_end == std::string_view::npos ? std::string() : std::string(rest.substr(code_end + 1));
}

// Tells the handler the status at most once per exchange, whichever of on_header, on_body or post
// gets here first. A phrase known for the code replaces the one the server sent.
void report_status(Transfer& transfer) {
  if (transfer.status_reported) return;
  transfer.status_reported = true;
  if (const auto reason = http_reason_phrase(transfer.status.code); !reason.empty()) transfer.status.reason = reason;
  if (transfer.handler.on_status) transfer.handler.on_status(transfer.status);
}

// libcurl passes one header line per call, without a terminating null. Returning any other count
// than the one received would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.last_activity = Clock::now();
  const auto line = trim_line_end(std::string_view(data, size * count));
  if (line.starts_with("HTTP/")) {
    // A later status line overwrites an earlier one: after "100 Continue" the blank line reports
    // nothing, and the 200 that follows becomes the status.
    read_status_line(line, transfer.status);
  } else if (line.empty() && transfer.status.code >= 200) {
    report_status(transfer);  // 1xx interim answers are followed by the real one
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.last_activity = Clock::now();
  // Guarantees that the handler knows the status before its first chunk; post_for_answer relies on
  // this to tell a refusal's body from an answer.
  report_status(transfer);
  if (transfer.handler.on_chunk && !transfer.handler.on_chunk(std::string_view(data, size * count))) {
    // libcurl will report a plain write error for the 0 returned below; this flag lets failure
    // recognise it as a stop the handler asked for.
    transfer.stopped = true;
    return 0;  // makes libcurl end the transfer
  }
  return size * count;
}

HeaderList header_list(const HttpRoute& route) {
  curl_slist* list = nullptr;
  const auto append = [&](const std::string& line) {
    // curl_slist_append copies the line, so a temporary string is enough. On failure it returns
    // null and leaves the old list intact, which must not be overwritten or it would leak.
    if (auto* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const auto& [name, value] : route.headers) {
    // "name:" would remove the header; "name;" sends it with an empty value.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  append("Expect:");  // no 100-continue round trip before the body
  return HeaderList(list);
}

}  // namespace

std::string HttpStatus::text() const { return reason.empty() ? fmt::format("{}", code) : fmt::format("{} {}", code, reason); }

// One exchange at a time: its multi handle owns the open connections that
// the next exchange on this session reuses. libcurl cannot share a
// connection cache between transfers running at once, so concurrent
// exchanges each take their own session; DNS and TLS sessions are shared.
struct Session {
  // Either handle can be null when libcurl cannot create it; post checks both before use. Members
  // are destroyed in reverse order, so the easy handle goes before the multi handle.
  MultiHandle multi{curl_multi_init()};
  EasyHandle easy{curl_easy_init()};
};

// What the exchanges of one client have in common: the libcurl share for DNS and TLS sessions, and
// the sessions not in use. A session that is taken belongs to its exchange alone until it is given
// back.
struct StreamingHttpClient::Pool {
  CURLSH* share = nullptr;
  // One mutex for each kind of shared data, indexed by curl_lock_data, since libcurl locks the
  // kinds separately.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_mutex;
  std::vector<std::unique_ptr<Session>> idle;

  // Takes the session given back last, whose connections are the likeliest to be still open. A new
  // one is created outside the lock, so other exchanges do not wait for it.
  std::unique_ptr<Session> take() {
    {
      const std::lock_guard lock(idle_mutex);
      if (!idle.empty()) {
        auto session = std::move(idle.back());
        idle.pop_back();
        return session;
      }
    }
    return std::make_unique<Session>();
  }

  void give_back(std::unique_ptr<Session> session) {
    const std::lock_guard lock(idle_mutex);
    // When four sessions are already idle, this one is destroyed with its open connections as the
    // parameter goes out of scope.
    if (idle.size() < kIdleSessionsKept) idle.push_back(std::move(session));
  }

  // curl_easy_reset leaves a handle attached to the share, and curl_share_cleanup refuses a share
  // still in use, hence the order.
  ~Pool() {
    idle.clear();  // the handles use the share
    if (share) curl_share_cleanup(share);
  }

  // Static because libcurl takes plain function pointers; user is the Pool registered with
  // CURLSHOPT_USERDATA.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data)].unlock();
  }
};

std::expected<std::unique_ptr<StreamingHttpClient>, std::string> StreamingHttpClient::create() {
  // Runs once per process, even when several threads arrive together. The result is kept, so a
  // failure here makes later calls fail as well.
  static const CURLcode global_init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (global_init != CURLE_OK) return std::unexpected(curl_easy_strerror(global_init));

  auto pool = std::make_unique<Pool>();
  pool->share = curl_share_init();
  if (!pool->share) return std::unexpected("curl_share_init failed");
  const auto set = [&](CURLSHoption option, auto value) { return curl_share_setopt(pool->share, option, value); };
  // libcurl keeps the pool's address for the lock callbacks. The pool lives on the heap, so moving
  // its unique_ptr into the client leaves that address valid.
  if (set(CURLSHOPT_LOCKFUNC, &Pool::lock) != CURLSHE_OK || set(CURLSHOPT_UNLOCKFUNC, &Pool::unlock) != CURLSHE_OK ||
      set(CURLSHOPT_USERDATA, pool.get()) != CURLSHE_OK || set(CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK ||
      set(CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
    return std::unexpected("cannot share connections between requests");
  }
  return std::unique_ptr<StreamingHttpClient>(new StreamingHttpClient(std::move(pool)));
}

StreamingHttpClient::StreamingHttpClient(std::unique_ptr<Pool> pool) : pool_(std::move(pool)) {}

// Defined here because Pool is only declared in the header, and unique_ptr needs the complete type
// to delete it.
StreamingHttpClient::~StreamingHttpClient() = default;

namespace {

// Sets every option of one exchange on a session's handle (its earlier
// options are cleared first).
void prepare(CURL* handle, CURLSH* share, const StreamingPost& request, const curl_slist* headers,
             Transfer& transfer, char* error_buffer) {
  // Clears the options but keeps the share.
  curl_easy_reset(handle);
  curl_easy_setopt(handle, CURLOPT_SHARE, share);
  curl_easy_setopt(handle, CURLOPT_URL, request.route.url.c_str());
  if (request.method == HttpMethod::get) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view();
    // The explicit size lets the body contain null bytes; without it libcurl would measure the
    // body with strlen.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl does not copy the body, so the request must outlive the transfer. A null pointer
    // would make it ask a read callback for data, hence the empty string.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeouts.connect.count()));
  // Covers the whole exchange, connecting included, even while data keeps arriving; the silence
  // limit is checked separately in run.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.total.count()));
  curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(handle, CURLOPT_TCP_KEEPIDLE, kTcpKeepAliveSeconds);
  curl_easy_setopt(handle, CURLOPT_TCP_KEEPINTVL, kTcpKeepAliveSeconds);
  curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, kPooledConnectionMaxIdleSeconds);
  // Keeps libcurl from using signals for time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
}

// Drives the transfer until it ends or stays silent too long. Returns the
// transfer's result code, or nullopt when the silence limit was reached.
std::optional<CURLcode> run(CURLM* multi, Transfer& transfer, std::chrono::milliseconds read_silence) {
  for (;;) {
    int running = 0;
    // Does whatever can be done without blocking, and calls on_header and on_body from this
    // thread.
    if (const auto code = curl_multi_perform(multi, &running); code != CURLM_OK) return CURLE_RECV_ERROR;
    if (running == 0) break;
    const auto silent = Clock::now() - transfer.last_activity;
    // Checked after the perform call, so data that has just arrived resets the clock before the
    // limit is applied.
    if (silent >= read_silence) return std::nullopt;
    // With a limit of 7000 ms and 3000 ms of silence, 4000 ms remain and the wait is cut to 1000.
    // With 6990.4 ms of silence, the 9.6 ms left round up to 10, so the loop does not spin just
    // before the deadline. Socket activity ends the wait earlier.
    const auto wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(read_silence - silent),
                                 std::chrono::milliseconds(1), kLongestPoll);
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  int queued = 0;
  // The multi handle drives a single easy handle, so the first finished message is this
  // transfer's. Its result is copied out before post removes the handle, which invalidates the
  // message.
  while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return CURLE_RECV_ERROR;
}

// The order matters: a stop requested by the handler also arrives as a libcurl error, so it is
// tested first. After time-outs, the reported status decides: a refused connection is send_failed,
// a break after the headers is read_failed.
TransferError failure(const Transfer& transfer, CURLcode code, const char* error_buffer) {
  if (transfer.stopped) return {TransferFailure::stopped, "stopped by the reader"};
  std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT) return {TransferFailure::timed_out, std::move(detail)};
  const auto kind = transfer.status_reported ? TransferFailure::read_failed : TransferFailure::send_failed;
  return {kind, std::move(detail)};
}

}  // namespace

std::expected<HttpExchange, TransferError> StreamingHttpClient::post(const StreamingPost& request,
                                                                     const ResponseHandler& handler) {
  // The easy handle will hold pointers to this object, the error buffer and the header list, so
  // all three must live until it is reset.
  Transfer transfer(handler);
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  const auto headers = header_list(request.route);
  auto session = pool_->take();
  // Returning here destroys the incomplete session instead of putting it back in the pool.
  if (!session->easy || !session->multi) {
    return std::unexpected(TransferError{TransferFailure::send_failed, "out of curl handles"});
  }
  CURL* easy = session->easy.get();
  prepare(easy, pool_->share, request, headers.get(), transfer, error_buffer.data());
  curl_multi_add_handle(session->multi.get(), easy);
  const auto result = run(session->multi.get(), transfer, request.timeouts.read_silence);
  // Halts a transfer that run gave up on. After a completed one, the connection can stay in the
  // multi handle for the next exchange.
  curl_multi_remove_handle(session->multi.get(), easy);
  long new_connections = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &new_connections);
  // The handle points at this call's buffers: cleared before another call sees it.
  curl_easy_reset(easy);
  pool_->give_back(std::move(session));

  if (!result) {
    return std::unexpected(TransferError{
        TransferFailure::timed_out, fmt::format("no data for {} ms", request.timeouts.read_silence.count())});
  }
  if (*result != CURLE_OK) return std::unexpected(failure(transfer, *result, error_buffer.data()));
  report_status(transfer);  // a response without headers or body still has a status
  return HttpExchange{transfer.status, new_connections};
}

namespace {
// Enough to explain a refusal; a huge error page is not read on.
constexpr std::size_t kRefusalBodyLimit = 4096;
}  // namespace

std::expected<void, AnswerFailure> post_for_answer(StreamingHttpClient& client, const StreamingPost& request,
                                                   const std::function<bool(std::string_view chunk)>& on_chunk) {
  std::optional<HttpStatus> refused;
  std::string refusal_body;
  const ResponseHandler handler{
      .on_status = [&](const HttpStatus& status) {
        if (!status.is_success()) refused = status;
      },
      .on_chunk = [&](std::string_view chunk) {
        if (refused) {
          // Takes only what still fits: with 4000 bytes held, a 500-byte chunk adds 96, and
          // returning false then ends the exchange. No chunk follows a full buffer, so the
          // subtraction cannot go below zero.
          refusal_body += chunk.substr(0, kRefusalBodyLimit - refusal_body.size());
          return refusal_body.size() < kRefusalBodyLimit;
        }
        return on_chunk(chunk);
      },
  };
  const auto result = client.post(request, handler);
  // Both the caller's on_chunk and the refusal limit can end the exchange this way, and neither
  // counts as a failed transfer.
  const bool stopped = !result && result.error().kind == TransferFailure::stopped;
  // A refusal outranks a transfer error: a 500 whose body then times out is still reported as a
  // 500.
  if (refused) {
    // An unreadable body is shown as empty; one cut at the limit is kept.
    if (!result && !stopped) refusal_body.clear();
    return std::unexpected(RefusedAnswer{std::move(*refused), std::move(refusal_body)});
  }
  if (!result && !stopped) return std::unexpected(result.error());
  return {};
}

AppError answer_failure_error(const AnswerFailure& failure, std::string_view service, std::string_view too_slow) {
  if (const auto* refused = std::get_if<RefusedAnswer>(&failure)) {
    return AppError(ErrorKind::network, fmt::format("{} HTTP {}: {}", service, refused->status.text(), refused->body));
  }
  // The variant has two alternatives, so a failure that is not a refusal is a TransferError.
  const auto& transfer = std::get<TransferError>(failure);
  switch (transfer.kind) {
    // The libcurl detail is dropped in favour of the caller's wording.
    case TransferFailure::timed_out: return AppError(ErrorKind::network, std::string(too_slow));
    case TransferFailure::send_failed:
      return AppError(ErrorKind::network, fmt::format("{} request failed: {}", service, transfer.detail));
    case TransferFailure::read_failed:
    case TransferFailure::stopped: break;
  }
  return AppError(ErrorKind::network, fmt::format("{} stream failed: {}", service, transfer.detail));
}

// The lock is held while the client is built, so threads arriving together share one. The pointer
// stays owned by this object and is valid as long as it lives, since a client once built is not
// replaced.
std::expected<StreamingHttpClient*, std::string> LazyStreamingClient::get() {
  const std::lock_guard lock(mutex_);
  if (!client_) {
    auto created = StreamingHttpClient::create();
    if (!created) return std::unexpected(created.error());
    client_ = std::move(*created);
  }
  return client_.get();
}

}  // namespace ulo::llm
