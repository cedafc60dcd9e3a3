/*
 * Opens event devices and asks the kernel which keys each can send, so that keyboards are kept and
 * other devices closed again.
 */
#include "evdev_devices.hpp"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace ulo::platform::wayland {
namespace {

constexpr std::size_t bits_per_word = 8 * sizeof(unsigned long);

bool has_key(int fd, unsigned key) {
  unsigned long bits[KEY_MAX / bits_per_word + 1] = {};
  // A node that cannot answer counts as lacking the key. The bits are packed in words: KEY_A, 30,
  // is bit 30 of word 0.
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bits), bits) < 0) return false;
  return ((bits[key / bits_per_word] >> (key % bits_per_word)) & 1UL) != 0;
}

}  // namespace

std::optional<int> open_keyboard(const std::filesystem::path& node) {
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Letter keys tell a keyboard from mice, power buttons and lid switches.
  if (has_key(fd, KEY_A) && has_key(fd, KEY_SPACE)) return fd;
  // Only a descriptor returned to the caller stays open, and the caller must close it.
  close(fd);
  return std::nullopt;
}

bool keyboards_readable(const std::filesystem::path& directory) {
  std::error_code error;
  // With `error` given, a directory that cannot be listed yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!entry.path().filename().string().starts_with("event")) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    close(fd);
    return true;
  }
  return false;
}

}  // namespace ulo::platform::wayland
