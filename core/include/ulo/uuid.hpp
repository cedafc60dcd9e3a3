#pragma once
// Random identifiers: version-4 UUIDs drawn from the operating system's entropy
// source, written lower-case and hyphenated (36 characters).

#include <expected>
#include <string>

namespace ulo {

std::expected<std::string, std::string> random_uuid_v4();

}  // namespace ulo
