#pragma once
// Reads the keyboards' event devices on a thread of its own, following them
// as they come and go: a keyboard plugged in (or woken, for Bluetooth ones)
// after start is read from then on, and one unplugged is dropped rather than
// polled again and again. The keys each device holds down are followed, so
// that a keyboard gone mid-hold, or one whose events the kernel dropped
// (SYN_DROPPED), releases them: a shortcut never stays held for good.

#include <linux/input.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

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
  struct Device {
    std::filesystem::path node;
    std::uint64_t serial;       // tells a device from a later one given the same fd
    std::set<std::uint16_t> held;  // keys down, as its events said
    bool resyncing = false;     // events dropped: the rest of the report is stale
  };

  void add(const std::filesystem::path& node, bool announce);
  void drop_node(const std::filesystem::path& node);
  void read_loop();
  void read_device(int fd, std::uint64_t serial);
  void read_changes();
  void drop(int fd, std::optional<std::uint64_t> serial = std::nullopt);
  // The events to hand on from a device's batch (`fd`'s), with the device's
  // held keys brought up to date.
  std::vector<input_event> follow(Device& device, std::span<const input_event> events, int fd) const;

  const std::filesystem::path directory_;
  const Opener open_;
  const Events events_;
  int watch_fd_ = -1;  // inotify on the directory
  int wake_fd_ = -1;
  mutable std::mutex mutex_;
  std::map<int, Device> devices_;  // by fd
  std::uint64_t next_serial_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace ulo::platform::wayland
