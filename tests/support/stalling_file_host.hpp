/*
 * An HTTP server on its own thread answers each GET through a content provider that the library
 * calls again for each further piece of the body. The first call sends 64 KiB; the next blocks on
 * a condition variable until release() or a 30 second limit, then breaks off the response. The
 * constructor returns once the server is running, so a test can connect at once.
 */
#pragma once
// A loopback file host that announces a large body, sends its first bytes and
// then goes silent until released: a download that stalls mid-way.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace ulo::testing_support {

class StallingFileHost {
 public:
  static constexpr std::size_t kAnnouncedBytes = 64 * 1024 * 1024;
  static constexpr std::size_t kSentBytes = 64 * 1024;

  StallingFileHost() {
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.set_content_provider(kAnnouncedBytes, "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // The first call has offset 0 and writes all 65,536 bytes;
                                      // the next has offset 65,536 and goes on to the wait.
                                      if (offset < kSentBytes) {
                                        const std::string bytes(kSentBytes, 'x');
                                        return sink.write(bytes.data(), bytes.size());
                                      }
                                      wait_for_release();
                                      // False cancels the transfer, so the client never gets the
                                      // announced length.
                                      return false;
                                    });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~StallingFileHost() {
    // Must come before the join: a handler still waiting would hold up the server's shutdown.
    release();
    server_.stop();
    thread_.join();
  }

  StallingFileHost(const StallingFileHost&) = delete;
  StallingFileHost& operator=(const StallingFileHost&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

 private:
  void wait_for_release() {
    std::unique_lock lock(mutex_);
    // `released_` is never reset, so a request made after release() passes straight through.
    released_changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> requests_ = 0;
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

}  // namespace ulo::testing_support
