// The bridge's connection admission on its own: socket pairs stand for
// clients, a serve function that holds its thread until released stands for
// a long request.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bridge/connection_threads.hpp"

namespace ulo::app {
namespace {

using Clock = std::chrono::steady_clock;

// One client connection: our end, and the socket the bridge takes over.
struct Client {
  int ours = -1;
  int theirs = -1;
  Client() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ours = pair[0];
    theirs = pair[1];
  }
  ~Client() { ::close(ours); }
  void send(std::string_view bytes) const {
    EXPECT_EQ(::write(ours, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void send_request() const { send("GET / HTTP/1.1\r\n\r\n"); }
  // Whether the bridge closed its end within `limit`.
  bool closed_within(std::chrono::milliseconds limit) const {
    const timeval timeout{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(ours, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte;
    const auto received = ::recv(ours, &byte, 1, 0);
    // A socket closed with a request still unread resets the connection.
    return received == 0 || (received < 0 && errno == ECONNRESET);
  }
};

bool wait_until(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Serves by holding the thread until released.
struct HeldRequests {
  std::atomic<int> served = 0;
  std::mutex heads_mutex;
  std::vector<std::string> heads;  // read once the serving threads have written them
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ConnectionThreads::Serve serve() {
    return [this](int, std::string head) {
      {
        const std::lock_guard lock(heads_mutex);
        heads.push_back(std::move(head));
      }
      ++served;
      released.wait();
      return false;
    };
  }
};

TEST(ConnectionThreads, RequestsBeyondTheThreadLimitAreClosedAndIdleOnesCostNoThread) {
  HeldRequests requests;
  ConnectionThreads connections(requests.serve(), {.max_threads = 2, .max_waiting = 16, .idle = std::chrono::seconds(30)});
  Client idle;
  connections.admit(idle.theirs);
  Client first, second, third;
  for (const auto* client : {&first, &second}) {
    connections.admit(client->theirs);
    client->send_request();
  }
  ASSERT_TRUE(wait_until([&] { return requests.served == 2; }));
  connections.admit(third.theirs);
  third.send_request();
  EXPECT_TRUE(third.closed_within(std::chrono::seconds(10))) << "a request past the limit is closed";
  EXPECT_EQ(connections.threads_running(), 2u) << "the idle connection holds no thread";

  requests.release.set_value();
  ASSERT_TRUE(wait_until([&] { return connections.threads_running() == 0; }));
  EXPECT_TRUE(first.closed_within(std::chrono::seconds(10)));
  // The idle connection is served once it sends, and stopping closes it otherwise.
  const auto stop_started = Clock::now();
  connections.shutdown();
  EXPECT_LT(Clock::now() - stop_started, std::chrono::milliseconds(1500));
  EXPECT_TRUE(idle.closed_within(std::chrono::seconds(1)));
}

// A head sent in pieces is served once, whole; an unfinished one holds no
// thread, and neither does one whose client hangs up.
TEST(ConnectionThreads, OnlyCompleteHeadsTakeAThread) {
  HeldRequests requests;
  ConnectionThreads connections(requests.serve(), {.max_threads = 1, .max_waiting = 16, .idle = std::chrono::seconds(30)});
  Client unfinished, hung_up, split;
  for (const auto* client : {&unfinished, &hung_up, &split}) connections.admit(client->theirs);
  unfinished.send("GET /index.html HTTP/1.1\r\nHost: 127");
  hung_up.send("GET / HTTP/1.1\r\n");
  ::shutdown(hung_up.ours, SHUT_WR);
  EXPECT_TRUE(hung_up.closed_within(std::chrono::seconds(10)));
  split.send("POST /ipc/ping HTTP/1.1\r\nHost: x\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(connections.threads_running(), 0u);
  split.send("\n\r\n{}");
  ASSERT_TRUE(wait_until([&] { return requests.served == 1; }));
  EXPECT_EQ(requests.heads.front(), "POST /ipc/ping HTTP/1.1\r\nHost: x\r\n\r\n{}");
  requests.release.set_value();
  ASSERT_TRUE(wait_until([&] { return connections.threads_running() == 0; }));
  EXPECT_EQ(requests.served, 1) << "the unfinished head was served";
}

TEST(ConnectionThreads, AThreadThatCannotStartCostsOnlyItsConnection) {
  HeldRequests requests;
  requests.release.set_value();
  std::atomic<int> starts = 0;
  const auto failing_once = [&](std::function<void()> body) {
    if (starts++ == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ConnectionThreads::start_detached(std::move(body));
  };
  ConnectionThreads connections(requests.serve(), {.max_threads = 1, .max_waiting = 16}, failing_once);
  Client refused, served;
  connections.admit(refused.theirs);
  refused.send_request();
  EXPECT_TRUE(refused.closed_within(std::chrono::seconds(10)));
  EXPECT_TRUE(wait_until([&] { return connections.threads_running() == 0; })) << "the failed start gave its place back";

  connections.admit(served.theirs);
  served.send_request();
  ASSERT_TRUE(wait_until([&] { return requests.served == 1; }));
  EXPECT_TRUE(served.closed_within(std::chrono::seconds(10)));
}

TEST(ConnectionThreads, ConnectionsThatNeverSendAreClosedWhenIdleTooLong) {
  HeldRequests requests;
  ConnectionThreads connections(requests.serve(), {.max_threads = 4, .max_waiting = 2, .idle = std::chrono::milliseconds(200)});
  Client silent, one_too_many, other;
  connections.admit(silent.theirs);
  connections.admit(other.theirs);
  connections.admit(one_too_many.theirs);
  EXPECT_TRUE(one_too_many.closed_within(std::chrono::seconds(10))) << "past the waiting limit";
  EXPECT_TRUE(silent.closed_within(std::chrono::seconds(10))) << "idle past its time";
  EXPECT_EQ(requests.served, 0);
  requests.release.set_value();
}

}  // namespace
}  // namespace ulo::app
