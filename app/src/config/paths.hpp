#pragma once
// The application's directories, resolved and created once at start-up.

#include <expected>
#include <filesystem>
#include <string>

namespace ulo::app {

struct AppPaths {
  std::filesystem::path config_dir;
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;

  std::filesystem::path history_db() const { return data_dir / "history.db"; }
  std::filesystem::path models_dir() const { return data_dir / "models"; }
  std::filesystem::path bridge_file() const { return cache_dir / "bridge.json"; }
  std::filesystem::path instance_lock_file() const { return cache_dir / "instance.lock"; }
};

// The directory name under the data and cache homes.
inline constexpr const char* app_directory_name = "com.quenlar.voice";

// Resolves the paths from HOME (else the user database) and the XDG
// variables, without touching the file system.
std::expected<AppPaths, std::string> resolve_app_paths();

// Creates config_dir, data_dir and cache_dir, in this order, with parents;
// the three are made accessible by their owner only (0700).
std::expected<void, std::string> create_app_dirs(const AppPaths& paths);

}  // namespace ulo::app
