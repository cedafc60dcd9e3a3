#include "evdev_reader.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"

namespace ulo::platform::wayland {
namespace {

bool is_event_node(const std::filesystem::path& node) { return node.filename().string().starts_with("event"); }

input_event release_of(std::uint16_t key) { return {{}, EV_KEY, key, 0}; }
input_event report() { return {{}, EV_SYN, SYN_REPORT, 0}; }

// The keys down on the device now; none when it cannot say (it is gone, or
// no real device): every held key counts as released then.
std::set<std::uint16_t> keys_down(int fd) {
  unsigned char bits[KEY_MAX / 8 + 1] = {};
  std::set<std::uint16_t> down;
  if (ioctl(fd, EVIOCGKEY(sizeof bits), bits) < 0) return down;
  for (std::uint16_t key = 0; key <= KEY_MAX; ++key) {
    if ((bits[key / 8] & (1 << (key % 8))) != 0) down.insert(key);
  }
  return down;
}

}  // namespace

EvdevReader::EvdevReader(std::filesystem::path directory, Opener open, Events events)
    : directory_(std::move(directory)), open_(std::move(open)), events_(std::move(events)) {
  // Watched before listing, so a keyboard appearing in between is not missed.
  // udev creates a node, then gives it its group: both count. A node deleted
  // may come back under the same name for another device.
  watch_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd_ >= 0 && inotify_add_watch(watch_fd_, directory_.c_str(), IN_CREATE | IN_ATTRIB | IN_DELETE) < 0) {
    close(watch_fd_);
    watch_fd_ = -1;
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) add(entry.path(), false);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "ulo-evdev-keys");
    read_loop();
  });
}

EvdevReader::~EvdevReader() {
  stopping_ = true;
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
  thread_.join();
  for (const auto& [fd, device] : devices_) close(fd);
  if (watch_fd_ >= 0) close(watch_fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::size_t EvdevReader::device_count() const {
  std::lock_guard lock(mutex_);
  return devices_.size();
}

void EvdevReader::add(const std::filesystem::path& node, bool announce) {
  if (!is_event_node(node)) return;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [fd, device] : devices_) {
      if (device.node == node) return;
    }
  }
  const auto fd = open_(node);
  if (!fd) return;
  std::lock_guard lock(mutex_);
  devices_.insert_or_assign(*fd, Device{node, next_serial_++, {}, false});
  if (announce) log::info(log_targets::shortcuts, "keyboard device added", {{"device", node.string()}});
}

void EvdevReader::drop_node(const std::filesystem::path& node) {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [open_fd, device] : devices_) {
      if (device.node == node) fd = open_fd;
    }
  }
  if (fd >= 0) drop(fd);
}

// The keys it held are released: the hold it was part of is over.
void EvdevReader::drop(int fd, std::optional<std::uint64_t> serial) {
  std::vector<input_event> releases;
  {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(fd);
    if (found == devices_.end() || (serial && found->second.serial != *serial)) return;
    log::info(log_targets::shortcuts, "keyboard device removed", {{"device", found->second.node.string()}});
    for (const auto key : found->second.held) releases.push_back(release_of(key));
    close(fd);
    devices_.erase(found);
  }
  if (releases.empty()) return;
  releases.push_back(report());
  events_(releases);
}

std::vector<input_event> EvdevReader::follow(Device& device, std::span<const input_event> events, int fd) const {
  std::vector<input_event> out;
  for (const auto& event : events) {
    if (event.type == EV_SYN && event.code == SYN_DROPPED) {
      device.resyncing = true;
      continue;
    }
    if (device.resyncing) {
      if (event.type != EV_SYN || event.code != SYN_REPORT) continue;
      // Only releases come out of a resync: a press seen late could start
      // a dictation nobody asked for.
      device.resyncing = false;
      const auto down = keys_down(fd);
      for (auto key = device.held.begin(); key != device.held.end();) {
        if (down.contains(*key)) {
          ++key;
          continue;
        }
        out.push_back(release_of(*key));
        key = device.held.erase(key);
      }
      out.push_back(report());
      continue;
    }
    if (event.type == EV_KEY && event.value == 1) device.held.insert(event.code);
    if (event.type == EV_KEY && event.value == 0) device.held.erase(event.code);
    out.push_back(event);
  }
  return out;
}

void EvdevReader::read_loop() {
  while (!stopping_) {
    std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
    if (watch_fd_ >= 0) fds.push_back({watch_fd_, POLLIN, 0});
    // The device each descriptor stood for when polled: handling a change
    // may close one and open another under the same number meanwhile.
    std::map<int, std::uint64_t> polled;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [fd, device] : devices_) {
        fds.push_back({fd, POLLIN, 0});
        polled.emplace(fd, device.serial);
      }
    }
    // Without a wake-up descriptor (none could be made) the stop is noticed
    // by looking now and then.
    if (poll(fds.data(), fds.size(), wake_fd_ >= 0 ? -1 : 200) < 0 && errno != EINTR) return;
    for (const auto& ready : fds) {
      if (ready.revents == 0 || ready.fd == wake_fd_) continue;
      if (ready.fd == watch_fd_) {
        read_changes();
      } else if ((ready.revents & POLLIN) != 0) {
        read_device(ready.fd, polled.at(ready.fd));
      } else {
        drop(ready.fd, polled.at(ready.fd));  // unplugged: the node answers only with an error now
      }
    }
  }
}

void EvdevReader::read_device(int fd, std::uint64_t serial) {
  std::vector<input_event> followed;
  bool gone = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(fd);
    if (found == devices_.end() || found->second.serial != serial) return;
    input_event events[64];
    const auto count = read(fd, events, sizeof events);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    gone = count <= 0;
    if (!gone) followed = follow(found->second, {events, static_cast<std::size_t>(count) / sizeof(input_event)}, fd);
  }
  if (gone) {
    drop(fd, serial);
  } else if (!followed.empty()) {
    events_(followed);
  }
}

void EvdevReader::read_changes() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const auto length = read(watch_fd_, buffer, sizeof buffer);
    if (length <= 0) return;
    for (auto* at = buffer; at < buffer + length;) {
      const auto* change = reinterpret_cast<const inotify_event*>(at);
      if (change->len > 0 && (change->mask & IN_DELETE) != 0) {
        drop_node(directory_ / change->name);
      } else if (change->len > 0) {
        add(directory_ / change->name, true);
      }
      at += sizeof(inotify_event) + change->len;
    }
  }
}

}  // namespace ulo::platform::wayland
