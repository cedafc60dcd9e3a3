#include "evdev_reader.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <pthread.h>

#include "ulo/log.hpp"

namespace ulo::platform::wayland {
namespace {

constexpr std::string_view target = "ulo_voice::shortcuts";

bool is_event_node(const std::filesystem::path& node) { return node.filename().string().starts_with("event"); }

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
  for (const auto& [fd, node] : devices_) close(fd);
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
    for (const auto& [fd, open_node] : devices_) {
      if (open_node == node) return;
    }
  }
  const auto fd = open_(node);
  if (!fd) return;
  std::lock_guard lock(mutex_);
  devices_.emplace(*fd, node);
  if (announce) log::info(target, "keyboard device added", {{"device", node.string()}});
}

void EvdevReader::drop_node(const std::filesystem::path& node) {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [open_fd, open_node] : devices_) {
      if (open_node == node) fd = open_fd;
    }
  }
  if (fd >= 0) drop(fd);
}

void EvdevReader::drop(int fd) {
  std::lock_guard lock(mutex_);
  const auto found = devices_.find(fd);
  if (found == devices_.end()) return;
  log::info(target, "keyboard device removed", {{"device", found->second.string()}});
  close(fd);
  devices_.erase(found);
}

void EvdevReader::read_loop() {
  while (!stopping_) {
    std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
    if (watch_fd_ >= 0) fds.push_back({watch_fd_, POLLIN, 0});
    {
      std::lock_guard lock(mutex_);
      for (const auto& [fd, node] : devices_) fds.push_back({fd, POLLIN, 0});
    }
    // Without a wake-up descriptor (none could be made) the stop is noticed
    // by looking now and then.
    if (poll(fds.data(), fds.size(), wake_fd_ >= 0 ? -1 : 200) < 0 && errno != EINTR) return;
    for (const auto& ready : fds) {
      if (ready.revents == 0 || ready.fd == wake_fd_) continue;
      if (ready.fd == watch_fd_) {
        read_changes();
      } else if ((ready.revents & POLLIN) != 0) {
        read_device(ready.fd);
      } else {
        drop(ready.fd);  // unplugged: the node answers only with an error now
      }
    }
  }
}

void EvdevReader::read_device(int fd) {
  input_event events[64];
  const auto count = read(fd, events, sizeof events);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (count <= 0) {
    drop(fd);
    return;
  }
  events_(std::span<const input_event>(events, static_cast<std::size_t>(count) / sizeof(input_event)));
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
