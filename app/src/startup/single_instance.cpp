#include "startup/single_instance.hpp"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "cli/bridge_client.hpp"

namespace ulo::app {

std::expected<std::optional<InstanceLock>, std::string> InstanceLock::acquire(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot open " + file.string() + ": " + std::strerror(errno));
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Also a lock of the whole file that a client can see without taking
    // any lock (F_OFD_GETLK), where an flock is seen only in /proc/locks,
    // which can take tens of milliseconds to read. Without it, clients read
    // /proc/locks.
    struct flock whole_file{};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &whole_file);
    return std::optional<InstanceLock>(InstanceLock(fd));
  }
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) return std::nullopt;
  return std::unexpected("cannot lock " + file.string() + ": " + std::strerror(error));
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

std::expected<void, std::string> show_running_instance() {
  // The running instance may still be starting: its bridge appears shortly.
  std::string last_error;
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto answer = call_running_instance("tray_open_settings", "{}", std::chrono::seconds(5));
    if (answer && answer->status == 200) return {};
    last_error = answer ? "HTTP " + std::to_string(answer->status) + ": " + answer->body : answer.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::unexpected(last_error);
}

}  // namespace ulo::app
