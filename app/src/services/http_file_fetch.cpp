/*
 * Downloads one URL into a file and reports either the byte counts or the stage that failed.
 * fetch_to_file sets curl up and runs a Transfer, whose static functions are curl's header,
 * progress and body callbacks. The file is opened only once a 2xx answer is known, so an error
 * answer leaves an existing file untouched. A callback cannot pass an error through curl, so it
 * leaves one in failure_, which run reads before curl's own result.
 */
#include "services/http_file_fetch.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ulo/http_reason.hpp"

namespace ulo::app {
namespace {

// Reads errno itself, so it has to be called right after the failed system call, before anything
// else can change the value.
std::string os_error(std::string_view what, const std::filesystem::path& file) {
  return fmt::format("{} {}: {}", what, file.string(), std::strerror(errno));
}

// The scheme of a "Location:" header line, lower-cased ("http"); empty for
// any other line or a relative location.
std::string location_scheme(std::string_view line) {
  constexpr std::string_view name = "location:";
  if (line.size() < name.size()) return {};
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return {};
  }
  auto value = line.substr(name.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  std::string scheme;
  for (const char c : value) {
    if (c == ':') return scheme;
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return {};
}

// The state of a single download. The path and the observer are held by reference and must outlive
// the object. The counters and failure_ are not reset, so each object is good for one run.
class Transfer {
 public:
  Transfer(const std::filesystem::path& file, std::uint64_t assumed_total, const ChunkObserver& observer,
           std::stop_token stop)
      : file_(file), assumed_total_(assumed_total), observer_(observer), stop_(std::move(stop)) {}
  // Closes a descriptor left by a run that failed midway; a successful run has already set fd_ to
  // -1.
  ~Transfer() {
    if (fd_ >= 0) ::close(fd_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  std::expected<FetchedFile, FetchError> run(const std::string& url, const std::filesystem::path& certificates) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::unexpected(FetchError{FetchError::Stage::request, "cannot create an HTTP client"});
    // The callbacks reach the handle through this member. It is valid only while run is active,
    // since the unique_ptr frees the handle on return.
    curl_ = curl.get();
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A download that began on https never continues over plain http.
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, url.starts_with("https:") ? "https" : "http,https");
    if (!certificates.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, certificates.c_str());
    // No overall time limit is set, so a large file may take as long as it needs while bytes keep
    // coming.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // curl leaves progress callbacks off by default; without this line the stop token would never
    // be looked at.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "ulo-voice");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);

    const CURLcode outcome = curl_easy_perform(curl_);
    // Comes first because curl reports only a write error when write_chunk gives up, which would
    // hide the real cause.
    if (failure_) return std::unexpected(*failure_);
    // curl gives this code for a protocol outside the allowed list. A recorded scheme shows that a
    // redirect led there, as in "refused to follow a redirect from https to http".
    if (outcome == CURLE_UNSUPPORTED_PROTOCOL && !redirect_scheme_.empty()) {
      return std::unexpected(FetchError{
          FetchError::Stage::request,
          fmt::format("refused to follow a redirect from {} to {}", url.substr(0, url.find(':')), redirect_scheme_)});
    }
    const long code = response_code();
    // Tested before the status, so a stop during an error answer still reads as aborted. Code 0
    // means that no status line had arrived yet.
    if (outcome == CURLE_ABORTED_BY_CALLBACK) {
      return std::unexpected(
          FetchError{code == 0 ? FetchError::Stage::request : FetchError::Stage::chunk, "transfer aborted"});
    }
    // An error answer without a body never reaches write_chunk, so the status has to be tested
    // here too.
    if (code != 0 && (code < 200 || code > 299)) return std::unexpected(status_error(code));
    if (outcome != CURLE_OK) {
      const std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(outcome);
      return std::unexpected(FetchError{code == 0 ? FetchError::Stage::request : FetchError::Stage::chunk, detail});
    }
    if (fd_ < 0 && !open_file()) return std::unexpected(*failure_);  // an empty body is still a file
    // The system may report a delayed write error only at the flush or the close, so both results
    // decide whether the download succeeded.
    if (::fsync(fd_) != 0) return std::unexpected(FetchError{FetchError::Stage::file, os_error("cannot flush", file_)});
    // fd_ is cleared before the close, so the destructor cannot close the same number again even
    // when this close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return std::unexpected(FetchError{FetchError::Stage::file, os_error("cannot close", file_)});
    return FetchedFile{bytes_, total_};
  }

 private:
  // Runs for every header line of every answer in a redirect chain. A status line begins a new
  // answer, so it replaces the reason and forgets the scheme of the one before.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      // "HTTP/1.1 404 Not Found\r\n": the words after the code (none in HTTP/2).
      const auto code_end = line.find(' ', line.find(' ') + 1);
      auto reason = code_end == std::string_view::npos ? std::string_view{} : line.substr(code_end + 1);
      while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.remove_suffix(1);
      transfer.server_reason_ = reason;
      transfer.redirect_scheme_.clear();
    } else if (auto scheme = location_scheme(line); !scheme.empty()) {
      transfer.redirect_scheme_ = std::move(scheme);
    }
    return size * count;
  }

  // Called about once a second even while nothing arrives; non-zero aborts.
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->stop_.stop_requested() ? 1 : 0;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->write_chunk(data, size * count);
  }

  // Returning less than `length` makes curl stop with a write error.
  std::size_t write_chunk(const char* data, std::size_t length) {
    // No descriptor yet means this is the first chunk. The headers precede the body, so the status
    // and the announced length are known by now.
    if (fd_ < 0) {
      const long code = response_code();
      if (code < 200 || code > 299) {
        failure_ = status_error(code);
        return 0;
      }
      if (!open_file()) return 0;
    }
    // write may take only part of the data: if 10,000 of 16,384 bytes go out, the next round sends
    // the other 6,384 from offset 10,000. A call interrupted by a signal is repeated.
    for (std::size_t written = 0; written < length;) {
      const auto n = ::write(fd_, data + written, length - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure_ = FetchError{FetchError::Stage::file, os_error("cannot write", file_)};
        return 0;
      }
      written += static_cast<std::size_t>(n);
    }
    bytes_ += length;
    // Runs inside curl_easy_perform, on the thread that called fetch_to_file, so a slow observer
    // holds up the transfer.
    if (observer_) observer_(bytes_, total_);
    return length;
  }

  // Needs the headers to have arrived, and settles total_ before the observer first sees it. curl
  // gives -1 for an unknown length, which selects the assumed total; an announced 0 is kept.
  // Truncating means that a partial file is started afresh, not resumed.
  bool open_file() {
    curl_off_t announced = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    total_ = announced >= 0 ? static_cast<std::uint64_t>(announced) : assumed_total_;
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) failure_ = FetchError{FetchError::Stage::file, os_error("cannot create", file_)};
    return fd_ >= 0;
  }

  long response_code() const {
    long code = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // Falls back to the words the server sent, then to the bare code, so a 599 with neither reads
  // just "599".
  FetchError status_error(long code) const {
    std::string reason(http_reason_phrase(code));
    if (reason.empty()) reason = server_reason_;
    return {FetchError::Stage::status, reason.empty() ? std::to_string(code) : fmt::format("{} {}", code, reason)};
  }

  const std::filesystem::path& file_;
  std::uint64_t assumed_total_;
  const ChunkObserver& observer_;
  std::stop_token stop_;
  CURL* curl_ = nullptr;
  int fd_ = -1;
  std::uint64_t bytes_ = 0;
  std::uint64_t total_ = 0;
  std::string server_reason_;
  std::string redirect_scheme_;  // of the last answer's Location, if absolute
  std::optional<FetchError> failure_;
};

}  // namespace

std::expected<FetchedFile, FetchError> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                                                     std::uint64_t assumed_total, const ChunkObserver& observer,
                                                     std::stop_token stop,
                                                     const std::filesystem::path& certificates) {
  static std::once_flag curl_ready;
  // Calls that arrive together wait here until one of them has finished curl's process-wide
  // set-up.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Transfer transfer(file, assumed_total, observer, std::move(stop));
  return transfer.run(url, certificates);
}

}  // namespace ulo::app
