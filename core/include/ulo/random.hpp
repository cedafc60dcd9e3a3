#pragma once
// Random bytes from the operating system's entropy source.

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace ulo {

std::expected<void, std::string> fill_random(std::span<std::byte> bytes);

// `byte_count` random bytes as lower-case hexadecimal (2 characters a byte).
std::expected<std::string, std::string> random_hex(std::size_t byte_count);

}  // namespace ulo
