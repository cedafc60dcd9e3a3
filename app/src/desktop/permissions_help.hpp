#pragma once
// Our own help page for the permissions, opened in the user's browser when the
// desktop has no settings program we know.

#include <expected>
#include <filesystem>
#include <string>

namespace ulo::app {

// Writes the page under `cache_dir` and returns its file:// URL.
std::expected<std::string, std::string> write_permissions_help(const std::filesystem::path& cache_dir);

// A file:// URL for an absolute path, reserved bytes percent-encoded.
std::string file_url(const std::filesystem::path& path);

}  // namespace ulo::app
