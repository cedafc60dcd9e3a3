#pragma once
// Reads the keyboards' event devices on a thread of its own, following them
// as they come and go: a keyboard plugged in (or woken, for Bluetooth ones)
// after start is read from then on, and one unplugged is dropped rather than
// polled again and again.

#include <linux/input.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace ulo::platform::wayland {

class EvdevReader {
 public:
  // Opens a device node when it is a keyboard this process may read (fd
  // non-blocking), else none.
  using Opener = std::function<std::optional<int>(const std::filesystem::path&)>;
  using Events = std::function<void(std::span<const input_event>)>;

  // Reads the keyboards of `directory` (their event* nodes), now and as they
  // appear. `events` is called on the reader's thread.
  EvdevReader(std::filesystem::path directory, Opener open, Events events);
  ~EvdevReader();
  EvdevReader(const EvdevReader&) = delete;
  EvdevReader& operator=(const EvdevReader&) = delete;

  std::size_t device_count() const;

 private:
  void add(const std::filesystem::path& node, bool announce);
  void drop_node(const std::filesystem::path& node);
  void read_loop();
  void read_device(int fd);
  void read_changes();
  void drop(int fd);

  const std::filesystem::path directory_;
  const Opener open_;
  const Events events_;
  int watch_fd_ = -1;  // inotify on the directory
  int wake_fd_ = -1;
  mutable std::mutex mutex_;
  std::map<int, std::filesystem::path> devices_;  // fd → node
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace ulo::platform::wayland
