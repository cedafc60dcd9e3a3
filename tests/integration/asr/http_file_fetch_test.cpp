/*
 * Fetches files through fetch_to_file from two loopback servers, one plain HTTP and one TLS, that
 * can redirect to each other. A fetch takes a URL, the destination file and a certificate bundle;
 * the tests then look at the returned value or error, at the bytes on disk and at how many
 * requests a server counted. The request counts show what the result alone cannot: whether the
 * other host was contacted before a redirect was refused.
 */
#include "services/http_file_fetch.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.hpp"
#include "temp_dir.hpp"
#include "test_certificate.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;
using testing_support::file_bytes;
using testing_support::TempDir;
using testing_support::TestCertificate;

// A file host on 127.0.0.1 over plain HTTP and over TLS (its own certificate).
// Each serves /model (a body naming the scheme), /to-http/ and /to-https/
// (redirects to the other host's /model).
class FileHosts {
 public:
  // Routes are registered before either server starts, so a request cannot arrive at a server
  // without handlers. The certificate must exist before tls_ is constructed from it.
  explicit FileHosts(const fs::path& directory)
      : certificate_(directory / "loopback.pem"), tls_(certificate_.certificate(), certificate_.key()) {
    serve(plain_, "plain", plain_requests_);
    serve(tls_, "tls", tls_requests_);
    plain_port_ = start(plain_, plain_thread_);
    tls_port_ = start(tls_, tls_thread_);
  }
  // stop() ends the listening loops, which lets the joins return. Both threads must be joined
  // here, because destroying a joinable std::thread terminates the process.
  ~FileHosts() {
    plain_.stop();
    tls_.stop();
    plain_thread_.join();
    tls_thread_.join();
  }
  FileHosts(const FileHosts&) = delete;
  FileHosts& operator=(const FileHosts&) = delete;

  std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(plain_port_) + path; }
  std::string https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tls_port_) + path; }
  const fs::path& certificates() const { return certificate_.pem_file(); }
  int plain_requests() const { return plain_requests_; }
  int tls_requests() const { return tls_requests_; }

 private:
  // scheme is captured by value because the argument is a temporary string that is gone once serve
  // returns; requests is a reference to a member and stays valid.
  void serve(httplib::Server& server, const std::string& scheme, std::atomic<int>& requests) {
    server.Get("/model", [scheme, &requests](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.set_content(scheme + " model bytes", "application/octet-stream");
    });
    // The target URL is built when the request comes in: at registration both ports are still 0.
    server.Get("/to-http", [this, &requests](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.set_redirect(http("/model"));
    });
    server.Get("/to-https", [this, &requests](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.set_redirect(https("/model"));
    });
  }

  // Returns the port the system picked. The wait for is_running() means that a client can be
  // answered, and stop() has a loop to end, as soon as the constructor is done.
  static int start(httplib::Server& server, std::thread& thread) {
    const int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
  }

  // Declared before tls_, whose construction reads the certificate and key; members are
  // initialised in this order.
  TestCertificate certificate_;
  httplib::Server plain_;
  httplib::SSLServer tls_;
  int plain_port_ = 0;
  int tls_port_ = 0;
  std::thread plain_thread_;
  std::thread tls_thread_;
  std::atomic<int> plain_requests_ = 0;
  std::atomic<int> tls_requests_ = 0;
};

class HttpFileFetchTest : public testing::Test {
 protected:
  TempDir directory_{"fetch"};
  // Needs directory_ to exist already, so it must stay declared after it.
  FileHosts hosts_{directory_.path()};
  fs::path file_ = directory_ / "model.partial";

  std::expected<FetchedFile, FetchError> fetch(const std::string& url, const fs::path& certificates) {
    return fetch_to_file(url, file_, 0, {}, {}, certificates);
  }
};

TEST_F(HttpFileFetchTest, RedirectsAreFollowedButNeverFromHttpsDownToHttp) {
  struct Case {
    std::string name;
    std::string url;
    std::optional<std::string> body;  // none: refused
    // Requests the plain host counts in this case: 2 from http to http (the redirect, then
    // /model), 1 when only the redirect is served there, 0 when the redirect down to it is refused
    // unvisited.
    int plain_requests;
  };
  const std::vector<Case> cases{
      {"https to https", hosts_.https("/to-https"), "tls model bytes", 0},
      {"http to http", hosts_.http("/to-http"), "plain model bytes", 2},
      {"http to https", hosts_.http("/to-https"), "tls model bytes", 1},
      {"https to http", hosts_.https("/to-http"), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // Without this, the file of the preceding case would make the check that nothing is written
    // fail.
    std::filesystem::remove(file_);
    // The counter runs on through all cases, so each case compares a difference.
    const int plain_before = hosts_.plain_requests();
    const auto fetched = fetch(c.url, hosts_.certificates());
    if (c.body) {
      ASSERT_TRUE(fetched) << c.name << ": " << fetched.error().detail;
      EXPECT_EQ(file_bytes(file_), *c.body) << c.name;
      // The count covers the final body only: "tls model bytes" gives 15, with nothing added for
      // the redirect answer before it.
      EXPECT_EQ(fetched->bytes, c.body->size()) << c.name;
    } else {
      ASSERT_FALSE(fetched) << c.name;
      EXPECT_EQ(fetched.error().stage, FetchError::Stage::request) << c.name;
      EXPECT_EQ(fetched.error().detail, "refused to follow a redirect from https to http") << c.name;
      EXPECT_FALSE(fs::exists(file_)) << c.name << ": nothing is written";
    }
    EXPECT_EQ(hosts_.plain_requests() - plain_before, c.plain_requests) << c.name;
  }
}

TEST_F(HttpFileFetchTest, AnUntrustedCertificateIsRefused) {
  // The system's bundle does not know the loopback certificate.
  const auto fetched = fetch(hosts_.https("/model"), {});
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().stage, FetchError::Stage::request);
  // The handshake fails before an HTTP request is sent, so the /model handler never runs.
  EXPECT_EQ(hosts_.tls_requests(), 0);
}

}  // namespace
}  // namespace ulo::app
