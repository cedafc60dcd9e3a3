/*
 * Fills buffers from the kernel's random source and renders random bytes as lowercase hex, passing
 * any system error on as text.
 */
#include "ulo/random.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/random.h>

namespace ulo {

std::expected<void, std::string> fill_random(std::span<std::byte> bytes) {
  while (!bytes.empty()) {
    const auto got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      // A signal interrupted the call before any bytes arrived, so ask again.
      if (errno == EINTR) continue;
      return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
    }
    // getrandom may return fewer bytes than asked; continue with the unfilled tail.
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
  return {};
}

std::expected<std::string, std::string> random_hex(std::size_t byte_count) {
  std::vector<std::byte> bytes(byte_count);
  if (auto filled = fill_random(bytes); !filled) return std::unexpected(filled.error());
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(byte_count * 2);
  for (const auto byte : bytes) {
    // High half first: 0x3A gives `3a`.
    hex += digits[std::to_integer<unsigned>(byte) >> 4];
    hex += digits[std::to_integer<unsigned>(byte) & 0xF];
  }
  return hex;
}

}  // namespace ulo
