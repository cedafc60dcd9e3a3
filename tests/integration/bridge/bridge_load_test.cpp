// The bridge under load and hostile input: many event streams, clients that
// vanish, huge or broken bodies, and commands that wait a long time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app_fixture.hpp"
#include "bridge/page_bridge.hpp"
#include "loopback_model_server.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"
#include "ulo/asr/model_catalogue.hpp"

namespace ulo::app {
namespace {

using Clock = std::chrono::steady_clock;

// A raw connection that sends `request` and can read what comes back.
class RawClient {
 public:
  RawClient(std::uint16_t port, const std::string& request) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    const timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool send_more(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Whether the server has answered or closed the connection.
  bool server_has_spoken() const {
    pollfd watched{fd_, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
  }
  // The first bytes of the answer (the status line and headers).
  std::string read_some() {
    char buffer[4096];
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  int fd_;
  bool connected_ = false;
};

class BridgeLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge = PageBridge::start(bridge_context(fixture.state()), router, 0).value();
    host = "127.0.0.1:" + std::to_string(bridge->port());
  }

  std::string events_request() const {
    return "GET /ipc/events?token=" + bridge->token() + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  }
  std::string post_head(const std::string& command, std::size_t length, bool with_token) const {
    return "POST /ipc/" + command + " HTTP/1.1\r\nHost: " + host +
           (with_token ? "\r\nAuthorization: Bearer " + bridge->token() : std::string()) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
  }

  // Calls a command with a client that gives up after `limit`.
  httplib::Result call(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(3)) {
    httplib::Client client("127.0.0.1", bridge->port());
    client.set_read_timeout(limit);
    return client.Post("/ipc/" + command, {{"Authorization", "Bearer " + bridge->token()}}, "{}", "application/json");
  }

  void wait_for_streams(std::size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (bridge->open_streams() != count && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  std::unique_ptr<PageBridge> bridge;
  std::string host;
};

TEST_F(BridgeLoadTest, CommandsAreServedWhileManyEventStreamsAreOpenAndVanishedClientsAreReleased) {
  std::vector<std::unique_ptr<RawClient>> streams;
  for (int index = 0; index < 100; ++index) {
    streams.push_back(std::make_unique<RawClient>(bridge->port(), events_request()));
    ASSERT_TRUE(streams.back()->connected());
  }
  wait_for_streams(100);
  ASSERT_EQ(bridge->open_streams(), 100u);

  const auto ping = call("ping");
  ASSERT_TRUE(ping) << "ping got no answer";
  EXPECT_EQ(ping->body, R"("pong")");

  streams.resize(40);  // sixty clients vanish without a word
  wait_for_streams(40);
  EXPECT_EQ(bridge->open_streams(), 40u);
}

// A hostile local user: a thousand sockets that never send, a hundred event
// streams, clients stuck halfway through their header. Commands are still
// answered at once and quitting does not wait for any of them.
TEST_F(BridgeLoadTest, HostileLocalClientsNeitherDelayCommandsNorQuitting) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int index = 0; index < 100; ++index) {
    clients.push_back(std::make_unique<RawClient>(bridge->port(), events_request()));
  }
  wait_for_streams(100);
  ASSERT_EQ(bridge->open_streams(), 100u);
  for (int index = 0; index < 1000; ++index) clients.push_back(std::make_unique<RawClient>(bridge->port(), ""));
  for (int index = 0; index < 20; ++index) {
    clients.push_back(std::make_unique<RawClient>(bridge->port(), "GET /index.html HTTP/1.1\r\nHost: 127"));
  }
  for (const auto& client : clients) ASSERT_TRUE(client->connected());

  std::vector<double> latencies_ms;
  for (int round = 0; round < 20; ++round) {
    const auto started = Clock::now();
    const auto ping = call("ping");
    latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    ASSERT_TRUE(ping) << "ping got no answer";
    EXPECT_EQ(ping->body, R"("pong")");
  }
  std::ranges::sort(latencies_ms);
  std::cout << "[ figures  ] ping with 1000 idle sockets and 100 streams: median " << latencies_ms[10] << " ms, max "
            << latencies_ms.back() << " ms\n";
  EXPECT_LT(latencies_ms.back(), 2000.0);

  const auto stop_started = Clock::now();
  bridge->stop();
  const auto stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - stop_started).count();
  std::cout << "[ figures  ] bridge stop with those clients: " << stop_ms << " ms\n";
  EXPECT_LT(stop_ms, 1500.0);
}

// A local client holding a thousand connections, each with a request head it
// never finishes, takes no serving place: the pages' commands keep answering.
TEST_F(BridgeLoadTest, UnfinishedRequestHeadsTakeNoServingPlace) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int index = 0; index < 1000; ++index) {
    clients.push_back(std::make_unique<RawClient>(
        bridge->port(), "POST /ipc/ping HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2\r\n"));
    ASSERT_TRUE(clients.back()->connected());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every head has reached the bridge
  std::vector<double> latencies_ms;
  for (int round = 0; round < 20; ++round) {
    const auto started = Clock::now();
    const auto ping = call("ping");
    latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    ASSERT_TRUE(ping) << "ping got no answer in round " << round;
    EXPECT_EQ(ping->body, R"("pong")");
  }
  std::ranges::sort(latencies_ms);
  std::cout << "[ figures  ] ping with 1000 unfinished request heads: median " << latencies_ms[10] << " ms, max "
            << latencies_ms.back() << " ms\n";
  EXPECT_LT(latencies_ms.back(), 2000.0);
  const auto still_open = std::ranges::count_if(clients, [](const auto& client) { return !client->server_has_spoken(); });
  EXPECT_EQ(still_open, 1000) << "unfinished heads were answered or closed before the pings";
}

// A client trickling its header a byte at a time is cut off once the request
// time is over, instead of holding its thread for as long as it likes.
TEST_F(BridgeLoadTest, SlowHeaderClientIsCutOff) {
  RawClient client(bridge->port(), "GET /index.html HTTP/1.1\r\n");
  ASSERT_TRUE(client.connected());
  const auto started = Clock::now();
  while (!client.server_has_spoken() && Clock::now() - started < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!client.send_more("X")) break;
  }
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(15)) << "the slow client kept its connection";
}

TEST_F(BridgeLoadTest, LargeOrUnauthenticatedBodiesAreRefusedUnread) {
  struct Case {
    std::size_t announced;
    bool with_token;
    std::string status;
  };
  const std::vector<Case> cases{
      {200u * 1024 * 1024, false, "401"},
      {200u * 1024 * 1024, true, "413"},
      {1024, false, "401"},
  };
  for (const auto& c : cases) {
    // Only the head is sent: an answer proves the body was not waited for.
    // A connection closed without a word is the bridge refusing it for want
    // of a thread (the previous test's may still be ending): asked again.
    std::string answer;
    for (int attempt = 0; attempt < 5 && answer.empty(); ++attempt) {
      RawClient client(bridge->port(), post_head("ping", c.announced, c.with_token));
      answer = client.read_some();
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + c.status)) << c.announced << " " << answer;
  }
}

TEST_F(BridgeLoadTest, ABodyThatIsNotUtf8IsTheShellRejection) {
  httplib::Client client("127.0.0.1", bridge->port());
  for (const std::string body : {"{\"settings\": \"\xff\xfe\"}", "\xff{}", "{\"a\xc3\": 1}"}) {
    const auto response =
        client.Post("/ipc/update_settings", {{"Authorization", "Bearer " + bridge->token()}}, body, "application/json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400) << body;
    const auto json = nlohmann::json::parse(response->body);
    EXPECT_EQ(json["code"], "shell");
  }
}

TEST_F(BridgeLoadTest, StalledDownloadsHoldNoThreadThatOtherCommandsNeed) {
  // The model host sends 64 KiB, then nothing until released.
  testing_support::LoopbackModelServer model_host;
  model_host.stream({std::string(64 * 1024, 'x')}, std::chrono::milliseconds(0), /*then_go_silent=*/true);
  ::setenv("ULO_MODEL_BASE_URL", model_host.base_url().c_str(), 1);
  auto first = std::async(std::launch::async, [this] { return call("download_model", std::chrono::seconds(30)); });
  auto second = std::async(std::launch::async, [this] { return call("download_model", std::chrono::seconds(30)); });
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (model_host.requests().empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(model_host.requests().size(), 1u) << "the second download waits for the first";

  for (int round = 0; round < 5; ++round) {
    for (const std::string command : {"ping", "get_settings", "model_status"}) {
      const auto response = call(command);
      ASSERT_TRUE(response) << command << " got no answer during a stalled download";
      EXPECT_EQ(response->status, 200) << command;
    }
  }

  // Quitting aborts the transfer instead of waiting for it.
  const auto quit_at = Clock::now();
  fixture.state().quitting.request_stop();
  for (auto* download : {&first, &second}) {
    const auto response = download->get();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 422) << response->body;
  }
  EXPECT_LT(Clock::now() - quit_at, std::chrono::seconds(5));
  ::unsetenv("ULO_MODEL_BASE_URL");

  const auto models = fixture.state().paths.models_dir();
  EXPECT_TRUE(std::filesystem::exists(asr::partial_path(models / asr::kQuantisedModel.file_name)));
  EXPECT_FALSE(std::filesystem::exists(models / asr::kQuantisedModel.file_name));
}

}  // namespace
}  // namespace ulo::app
