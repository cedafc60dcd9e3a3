/*
 * Works out where the application keeps its files and creates those directories. resolve_app_paths
 * finds the home directory, lets absolute XDG variables override the defaults below it, and only
 * computes paths. create_app_dirs then makes them exist with owner-only access, so it has to run
 * before anything is written there.
 */
#include "config/paths.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace ulo::app {
namespace {

// An empty HOME counts as unset. The user database is asked next, and nullopt means that neither
// source gave a directory.
std::optional<std::filesystem::path> home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 when the system sets no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, so found must be tested as well.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  // pw_dir points into buffer; the conversion to a path copies the text before buffer is
  // destroyed.
  return found->pw_dir;
}

// An XDG base directory from its variable; relative values are invalid and ignored.
std::filesystem::path xdg_dir(const char* variable, const std::filesystem::path& fallback) {
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') return value;
  return fallback;
}

}  // namespace

std::expected<AppPaths, std::string> resolve_app_paths() {
  const auto home = home_directory();
  if (!home) return std::unexpected(std::string("could not resolve standard project directories"));
  const auto data_home = xdg_dir("XDG_DATA_HOME", *home / ".local" / "share");
  const auto cache_home = xdg_dir("XDG_CACHE_HOME", *home / ".cache");
  // config_dir and data_dir are the same directory. With HOME=/home/u and no XDG variables, both
  // lie under /home/u/.local/share and cache_dir under /home/u/.cache.
  AppPaths paths;
  paths.config_dir = data_home / app_directory_name;
  paths.data_dir = data_home / app_directory_name;
  paths.cache_dir = cache_home / app_directory_name;
  return paths;
}

std::expected<void, std::string> create_app_dirs(const AppPaths& paths) {
  for (const auto* dir : {&paths.config_dir, &paths.data_dir, &paths.cache_dir}) {
    // An existing directory is no error, so repeated starts work. The first failure ends the loop
    // and leaves the directories already created in place.
    std::error_code error;
    std::filesystem::create_directories(*dir, error);
    // History, settings and the bridge token live here: owner only, also
    // when an older version created the directory readable by all.
    if (!error) std::filesystem::permissions(*dir, std::filesystem::perms::owner_all, error);
    if (error) return std::unexpected(dir->string() + ": " + error.message());
  }
  return {};
}

}  // namespace ulo::app
