// Global shortcuts read from the keyboards' event devices: they see every key
// whatever window has the focus and whatever the compositor, provided the
// user may read /dev/input (the `input` group). Keys still reach the focused
// application: the devices are read, never grabbed.

#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <pthread.h>

#include "evdev_codes.hpp"
#include "evdev_devices.hpp"
#include "key_stream.hpp"
#include "ulo/platform/linux/wayland_input.hpp"

namespace ulo::platform {
namespace {

using wayland::KeyBinding;

class EvdevHotkeys final : public HotkeyService {
 public:
  explicit EvdevHotkeys(std::vector<int> devices, int wake_fd) : devices_(std::move(devices)), wake_fd_(wake_fd) {
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "ulo-evdev-keys");
      read_loop();
    });
  }

  ~EvdevHotkeys() override {
    stopping_ = true;
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    thread_.join();
    for (const int fd : devices_) close(fd);
    close(wake_fd_);
  }

  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override {
    const auto key = wayland::evdev_code_for(shortcut.code);
    if (!key) return std::unexpected(fmt::format("`{}` is not a key the keyboard devices report", shortcut.code));
    const bool lone = shortcut.modifiers == 0 && wayland::modifier_bit_of(*key) != 0;
    std::lock_guard lock(mutex_);
    bindings_.push_back({*key, shortcut.modifiers, lone});
    handlers_.push_back(std::move(handler));
    matcher_ = wayland::KeyStreamMatcher(bindings_);
    return {};
  }

  std::expected<void, std::string> unregister_all() override {
    std::lock_guard lock(mutex_);
    bindings_.clear();
    handlers_.clear();
    matcher_ = wayland::KeyStreamMatcher({});
    return {};
  }

 private:
  void read_loop() {
    std::vector<pollfd> fds;
    for (const int fd : devices_) fds.push_back({fd, POLLIN, 0});
    fds.push_back({wake_fd_, POLLIN, 0});
    while (!stopping_) {
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      for (auto& device : fds) {
        if (device.fd == wake_fd_ || (device.revents & POLLIN) == 0) continue;
        read_device(device.fd);
      }
    }
  }

  void read_device(int fd) {
    input_event events[64];
    const auto count = read(fd, events, sizeof events);
    if (count <= 0) return;
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < static_cast<std::size_t>(count) / sizeof(input_event); ++index) {
      for (const auto& transition : matcher_.feed(events[index])) handlers_[transition.binding](transition.state);
    }
  }

  std::vector<int> devices_;
  int wake_fd_;
  std::mutex mutex_;
  std::vector<KeyBinding> bindings_;
  std::vector<Handler> handlers_;
  wayland::KeyStreamMatcher matcher_{{}};
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::expected<std::unique_ptr<HotkeyService>, std::string> make_evdev_hotkeys() {
  auto devices = wayland::open_keyboards();
  if (devices.empty()) {
    return std::unexpected(std::string("no keyboard event device is readable (/dev/input: join the `input` group)"));
  }
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    for (const int fd : devices) close(fd);
    return std::unexpected(std::string("eventfd: ") + std::strerror(errno));
  }
  return std::make_unique<EvdevHotkeys>(std::move(devices), wake_fd);
}

}  // namespace ulo::platform
