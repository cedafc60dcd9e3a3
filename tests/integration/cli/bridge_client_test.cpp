#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cli/bridge_client.hpp"
#include "cli/lock_holder.hpp"
#include "config/paths.hpp"
#include "startup/single_instance.hpp"
#include "temp_dir.hpp"
#include "ulo/atomic_file.hpp"

namespace ulo::app {
namespace {

// Whoever listens on the port an instance recorded: after a crash, anyone.
class PortHolder {
 public:
  PortHolder() {
    server_.Post(R"(/ipc/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      if (request.has_header("Authorization")) ++credentials_seen_;
      answer(request.path, response);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PortHolder() {
    server_.stop();
    thread_.join();
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  // Answers framed each way an HTTP server may frame them.
  static void answer(const std::string& path, httplib::Response& response) {
    if (path == "/ipc/large") {
      response.set_content(large_body(), "application/json");
    } else if (path == "/ipc/chunked") {
      response.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
        sink.write("[\"po", 4);
        sink.write("ng\"]", 4);
        sink.done();
        return true;
      });
    } else if (path == "/ipc/refused") {
      response.status = 422;
      response.set_content("{\"error\":\"no\"}", "application/json");
    } else {
      response.set_content("\"pong\"", "application/json");
    }
  }
  static std::string large_body() { return "\"" + std::string(1 << 20, 'x') + "\""; }

  int port() const { return port_; }
  int credentials_seen() const { return credentials_seen_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> credentials_seen_ = 0;
};

// A loopback port nothing listens on (bound for a moment to find it free).
int unused_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(socket);
  return ntohs(address.sin_port);
}

class BridgeClient : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    paths_ = resolve_app_paths().value();
    ASSERT_TRUE(create_app_dirs(paths_).has_value());
    const auto record = "{\"port\":" + std::to_string(holder_.port()) + ",\"token\":\"" + std::string(64, 'a') + "\"}";
    ASSERT_TRUE(write_file_atomically(paths_.bridge_file(), record, 0600).has_value());
  }
  void TearDown() override {
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_DATA_HOME");
  }

  testing_support::TempDir dir_{"bridge-client"};
  AppPaths paths_;
  PortHolder holder_;
};

// bridge.json left by a crashed instance is not trusted: the token (and an
// `invoke`'s arguments, an API key perhaps) never reach the port's new owner.
TEST_F(BridgeClient, LeftOverBridgeFileIsNotTrusted) {
  const auto answer = call_running_instance("ping", "{}", std::chrono::seconds(5));
  ASSERT_FALSE(answer.has_value());
  EXPECT_TRUE(answer.error().starts_with("no running ulo-voice instance")) << answer.error();
  EXPECT_NE(answer.error().find("left over"), std::string::npos) << answer.error();
  EXPECT_EQ(holder_.credentials_seen(), 0);
}

TEST_F(BridgeClient, RunningInstanceIsReachedWhileItHoldsTheLock) {
  const auto lock = InstanceLock::acquire(paths_.instance_lock_file());
  ASSERT_TRUE(lock.has_value() && lock->has_value());
  const auto answer = call_running_instance("ping", "{}", std::chrono::seconds(5));
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(holder_.credentials_seen(), 1);
}

// Instances hold an flock and a whole-file lock; those before the second
// only the flock, which must still count.
TEST_F(BridgeClient, InstanceLockIsSeenWithoutTakingIt) {
  const auto file = paths_.instance_lock_file();
  EXPECT_FALSE(lock_is_held(file)) << "no lock file";
  {
    const auto lock = InstanceLock::acquire(file);
    ASSERT_TRUE(lock.has_value() && lock->has_value());
    EXPECT_TRUE(lock_is_held(file)) << "an instance's lock";
    EXPECT_TRUE(lock_is_held(file)) << "still held after a probe";
  }
  EXPECT_FALSE(lock_is_held(file)) << "the instance has ended";
  const int older_instance = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(older_instance, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(lock_is_held(file)) << "an flock only";
  ::close(older_instance);
  const auto next = InstanceLock::acquire(file);
  EXPECT_TRUE(next.has_value() && next->has_value()) << "a probe left a lock behind";
}

TEST_F(BridgeClient, AnswersAreReadWhateverTheirFraming) {
  const auto lock = InstanceLock::acquire(paths_.instance_lock_file());
  ASSERT_TRUE(lock.has_value() && lock->has_value());
  for (const auto& [command, status, body] : {std::tuple{"ping", 200, std::string("\"pong\"")},
                                              std::tuple{"large", 200, PortHolder::large_body()},
                                              std::tuple{"chunked", 200, std::string("[\"pong\"]")},
                                              std::tuple{"refused", 422, std::string("{\"error\":\"no\"}")}}) {
    const auto answer = call_running_instance(command, "{}", std::chrono::seconds(5));
    ASSERT_TRUE(answer.has_value()) << command << ": " << answer.error();
    EXPECT_EQ(answer->status, status) << command;
    EXPECT_EQ(answer->body, body) << command;
  }
}

TEST_F(BridgeClient, ClosedPortIsReportedAsUnreachable) {
  const auto lock = InstanceLock::acquire(paths_.instance_lock_file());
  ASSERT_TRUE(lock.has_value() && lock->has_value());
  const int closed_port = unused_port();
  const auto record = "{\"port\":" + std::to_string(closed_port) + ",\"token\":\"t\"}";
  ASSERT_TRUE(write_file_atomically(paths_.bridge_file(), record, 0600).has_value());
  const auto answer = call_running_instance("ping", "{}", std::chrono::seconds(5));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "no running ulo-voice instance (page bridge on port " + std::to_string(closed_port) +
                                " unreachable: Connection)");
}

}  // namespace
}  // namespace ulo::app
