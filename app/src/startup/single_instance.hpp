#pragma once
// One running instance per user: the first holds a lock on
// <cache>/instance.lock for its whole life; a later start hands over to it.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace ulo::app {

class InstanceLock {
 public:
  // nullopt when another process holds the lock.
  static std::expected<std::optional<InstanceLock>, std::string> acquire(const std::filesystem::path& file);
  InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

// Asks the running instance to show its settings window, waiting a few
// seconds for it to finish starting.
std::expected<void, std::string> show_running_instance();

}  // namespace ulo::app
