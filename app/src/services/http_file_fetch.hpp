#pragma once
// Streams one HTTP(S) GET response body to a file, chunk by chunk, with
// libcurl: the body is never held in memory whole.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace ulo::app {

struct FetchError {
  enum class Stage {
    request,  // no response: client set-up, DNS, connection, TLS
    status,   // a response outside 200-299; `detail` is "{code} {reason}"
    chunk,    // the body broke off
    file,     // creating, writing, flushing the file
  };
  Stage stage;
  std::string detail;
};

struct FetchedFile {
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;  // announced length, else the assumed one
};

// Called after every chunk written, with the byte count so far and the total.
using ChunkObserver = std::function<void(std::uint64_t bytes, std::uint64_t total)>;

// Writes the body to `file` (created or truncated, mode 0666 before the umask,
// flushed to disk before returning). `assumed_total` stands in for a missing
// Content-Length. Redirects are followed, only to https when the URL is https.
// A transfer that stalls (under 1 byte/s for kStallSeconds) fails, and one
// whose `stop` is requested ends within about a second (stage `request` or
// `chunk`, detail "transfer aborted").
// `certificates`, when given, is a PEM file of certificates trusted in place
// of the system's bundle (for a server with its own certificate); peer and
// host name are verified either way.
inline constexpr long kStallSeconds = 30;
std::expected<FetchedFile, FetchError> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                                                     std::uint64_t assumed_total, const ChunkObserver& observer,
                                                     std::stop_token stop = {},
                                                     const std::filesystem::path& certificates = {});

}  // namespace ulo::app
