/*
 * Moves each connection between one poller thread and one thread per request. admit() queues a
 * socket, the poller collects its request head, and serve_on_thread() hands both to a thread,
 * which admits the socket again or closes it. mutex_ guards what the callers of admit() share with
 * the poller; the thread count has a mutex of its own. Two eventfds interrupt the poll, one for
 * new sockets and one for stopping.
 */
#include "bridge/connection_threads.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

void close_connection(int socket) {
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

void signal(int descriptor) {
  const std::uint64_t one = 1;
  (void)!::write(descriptor, &one, sizeof one);
}

}  // namespace

// The poller starts inside this list, so poller_ is declared last: the fields it uses must be
// ready by then.
ConnectionThreads::ConnectionThreads(Serve serve, ConnectionLimits limits, StartThread start_thread)
    : serve_(std::move(serve)),
      limits_(limits),
      start_thread_(std::move(start_thread)),
      stop_descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      poller_([this] { poll_waiting(); }) {}

ConnectionThreads::~ConnectionThreads() {
  shutdown();
  ::close(stop_descriptor_);
  ::close(wake_descriptor_);
}

void ConnectionThreads::start_detached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

// Also called by request threads handing a connection back. The sum counts the poller's sockets as
// of its last round plus those it has yet to take: with 4000 and 96 the limit of 4096 is reached,
// and the next socket is closed.
void ConnectionThreads::admit(int socket) {
  {
    const std::lock_guard lock(mutex_);
    if (!stopping_ && waiting_count_ + admitted_.size() < limits_.max_waiting) {
      admitted_.push_back(socket);
      signal(wake_descriptor_);
      return;
    }
  }
  close_connection(socket);
}

bool ConnectionThreads::take_admitted(std::vector<Waiting>& waiting) {
  const std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // The idle time starts here and covers the whole head, so a client sending byte by byte gains no
  // time.
  for (const int socket : admitted_) waiting.push_back({socket, now, {}});
  admitted_.clear();
  waiting_count_ = waiting.size();
  if (stopping_) {
    for (const auto& connection : waiting) close_connection(connection.socket);
    waiting.clear();
  }
  return !stopping_;
}

void ConnectionThreads::poll_waiting() {
  std::vector<Waiting> waiting;
  std::vector<pollfd> watched;
  while (take_admitted(waiting)) {
    // Entries 0 and 1 are the eventfds, so the connection at index i is watched at i + 2.
    watched.assign({{stop_descriptor_, POLLIN, 0}, {wake_descriptor_, POLLIN, 0}});
    auto first_expiry = std::chrono::steady_clock::now() + limits_.idle;
    for (const auto& connection : waiting) {
      watched.push_back({connection.socket, POLLIN, 0});
      first_expiry = std::min(first_expiry, connection.since + limits_.idle);
    }
    // Rounded up, because 0.4 ms cut to 0 would make the loop spin until the expiry; a negative
    // value would make poll wait without end.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first_expiry - std::chrono::steady_clock::now());
    ::poll(watched.data(), watched.size(), static_cast<int>(std::max<long long>(wait.count(), 0)));
    // Reading resets the counter; otherwise every later poll would return at once.
    if (watched[1].revents != 0) {
      std::uint64_t ignored = 0;
      (void)!::read(wake_descriptor_, &ignored, sizeof ignored);
    }
    // A complete head goes to a thread; a hang-up ends the connection.
    const auto now = std::chrono::steady_clock::now();
    std::vector<Waiting> still_waiting;
    for (std::size_t index = 0; index < waiting.size(); ++index) {
      auto& connection = waiting[index];
      const auto read = watched[index + 2].revents != 0 ? read_head(connection) : Read::waiting;
      if (read == Read::complete) {
        serve_on_thread(connection.socket, std::move(connection.head));
      } else if (read == Read::closed) {
        close_connection(connection.socket);
      } else if (now - connection.since >= limits_.idle) {
        close_connection(connection.socket);
      } else {
        still_waiting.push_back(connection);
      }
    }
    waiting.swap(still_waiting);
  }
}

ConnectionThreads::Read ConnectionThreads::read_head(Waiting& connection) const {
  char chunk[4096];
  const auto received = ::recv(connection.socket, chunk, sizeof chunk, MSG_DONTWAIT);
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Read::waiting;
  if (received <= 0) return Read::closed;
  // The end of the head may straddle two reads.
  const auto searched_from = connection.head.size() < 3 ? 0 : connection.head.size() - 3;
  connection.head.append(chunk, static_cast<std::size_t>(received));
  // With 100 bytes held before this read, the search starts at 97: three old bytes and one new can
  // make up the mark.
  const bool complete = connection.head.find("\r\n\r\n", searched_from) != std::string::npos;
  return complete || connection.head.size() >= limits_.max_head ? Read::complete : Read::waiting;
}

void ConnectionThreads::serve_on_thread(int socket, std::string head) {
  {
    const std::lock_guard lock(count_->mutex);
    if (count_->running >= limits_.max_threads) {
      log::debug(log_targets::bridge, "connection refused: too many open connections",
                 {{"limit", limits_.max_threads}});
      close_connection(socket);
      return;
    }
    // Counted before the thread exists, so shutdown() cannot see zero while one is starting.
    ++count_->running;
  }
  try {
    start_thread_([this, socket, head = std::move(head)]() mutable {
      if (serve_(socket, std::move(head))) {
        admit(socket);
      } else {
        close_connection(socket);
      }
      // Comes last, since shutdown() may return and the object be destroyed once the count drops.
      end_thread();
    });
  } catch (const std::system_error& error) {
    log::warn(log_targets::bridge, "connection refused: cannot start a thread", {{"error", error.what()}});
    close_connection(socket);
    end_thread();
  }
}

void ConnectionThreads::end_thread() {
  const auto count = count_;  // the object may go once the count reaches zero
  const std::lock_guard lock(count->mutex);
  --count->running;
  count->changed.notify_all();
}

// stopping_ is set first, so admit() closes whatever request threads hand back. The poller is
// joined before the count is awaited, as only the poller starts threads.
void ConnectionThreads::shutdown() {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ && !poller_.joinable()) return;
    stopping_ = true;
  }
  signal(stop_descriptor_);
  signal(wake_descriptor_);
  if (poller_.joinable()) poller_.join();
  std::unique_lock lock(count_->mutex);
  count_->changed.wait(lock, [this] { return count_->running == 0; });
}

std::size_t ConnectionThreads::threads_running() const {
  const std::lock_guard lock(count_->mutex);
  return count_->running;
}

}  // namespace ulo::app
