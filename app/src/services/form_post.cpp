/*
 * Sends a prepared body as one HTTP(S) POST and gives back the status with the whole answer in
 * memory. post_form builds a curl handle of its own for each call, while one process-wide share
 * object lends it what earlier calls left behind. curl guards the shared data by calling back into
 * lock and unlock. The answer arrives through on_body, which fills the PostReply that post_form
 * returns once the transfer has ended.
 */
#include "services/form_post.hpp"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include <fmt/format.h>

namespace ulo::app {
namespace {

// Answers larger than this are not recognition results.
constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;

class SharedConnections {
 public:
  SharedConnections() : share_(curl_share_init()) {
    if (share_ == nullptr) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
    // curl hands this pointer back to lock and unlock, so the object must keep its address; that
    // is one reason why copying is deleted.
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~SharedConnections() {
    if (share_ != nullptr) curl_share_cleanup(share_);
  }
  SharedConnections(const SharedConnections&) = delete;
  SharedConnections& operator=(const SharedConnections&) = delete;

  CURLSH* handle() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<SharedConnections*>(self)->mutex_for(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<SharedConnections*>(self)->mutex_for(data).unlock();
  }
  // One mutex for each kind of shared data, so work on DNS entries does not hold up work on TLS
  // sessions. The enum value is the index.
  std::mutex& mutex_for(curl_lock_data data) {
    return mutexes_[static_cast<std::size_t>(data) % mutexes_.size()];
  }

  CURLSH* share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

SharedConnections& shared_connections() {
  static SharedConnections connections;
  return connections;
}

// The size is checked before the append, so the body stays within the limit: at 4,190,000 bytes a
// chunk of 16,384 would pass 4,194,304 and is refused whole. curl takes a count other than the one
// it offered as a write error.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* reply) {
  auto& body = static_cast<PostReply*>(reply)->body;
  const auto bytes = size * count;
  if (body.size() + bytes > kMaxReplyBytes) return 0;  // ends the transfer
  body.append(data, bytes);
  return bytes;
}

}  // namespace

std::expected<PostReply, std::string> post_form(const FormPost& post) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(std::string("cannot create an HTTP client"));
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  const auto append_header = [&headers](const std::string& line) {
    // Each append returns the list's head, so the pointer is released for the call and taken back
    // with the result. curl copies the text, which lets callers pass temporaries.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  append_header("Content-Type: " + post.content_type);
  append_header("Accept: application/json");
  append_header("Expect:");  // no 100-continue round trip before the audio
  if (post.bearer) append_header("Authorization: Bearer " + *post.bearer);

  PostReply reply;
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  // Without a share object the post still goes out, just on a connection of its own.
  if (auto* share = shared_connections().handle()) curl_easy_setopt(handle, CURLOPT_SHARE, share);
  curl_easy_setopt(handle, CURLOPT_URL, post.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect would resend the audio somewhere nobody admitted.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  // curl reads the body in place without copying it, so `post` must stay unchanged until
  // curl_easy_perform returns. The explicit size lets the body contain zero bytes.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post.body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(post.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(post.total_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "ulo-voice");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);

  const CURLcode outcome = curl_easy_perform(handle);
  // This is how the refusal in on_body comes back; the limit says more than curl's general text.
  if (outcome == CURLE_WRITE_ERROR) {
    return std::unexpected(fmt::format("answer larger than {} bytes", kMaxReplyBytes));
  }
  if (outcome != CURLE_OK) {
    return std::unexpected(std::string(error_text[0] != '\0' ? error_text : curl_easy_strerror(outcome)));
  }
  // A 404 or 500 gets here as well, since curl counts a complete answer as success unless told
  // otherwise.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace ulo::app
