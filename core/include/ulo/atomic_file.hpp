#pragma once
// Replacing a file so that a crash never leaves it torn: write a temporary file
// beside it, fsync it, rename it over the target, fsync the directory.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace ulo {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                                       mode_t mode = 0600);

// Renames `from` to `to` (same file system) and fsyncs the folder of `to`,
// so the new name survives a crash; the error names the path and the reason.
std::expected<void, std::string> rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Reads a whole file; the error names the path and the reason.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace ulo
