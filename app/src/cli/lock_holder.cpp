#include "cli/lock_holder.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace ulo::app {
namespace {

// How /proc/locks names a file: "<major>:<minor>:<inode>", the device numbers
// in hex (printf, not fmt: `ulo-voice toggle` links only the C and C++ libraries).
std::string lock_table_name(const struct stat& status) {
  char name[64];
  std::snprintf(name, sizeof name, "%02x:%02x:%ju", major(status.st_dev), minor(status.st_dev),
                static_cast<std::uintmax_t>(status.st_ino));
  return name;
}

// "1: FLOCK  ADVISORY  WRITE 2435 fe:00:1234567 0 EOF"; lines of waiters carry "->".
bool is_flock_on(const std::string& line, const std::string& file_name) {
  std::istringstream fields(line);
  std::string number, kind, mode, access, pid, name;
  fields >> number >> kind >> mode >> access >> pid >> name;
  return kind == "FLOCK" && name == file_name;
}

}  // namespace

bool lock_is_held(const std::filesystem::path& file) {
  struct stat status{};
  if (::stat(file.c_str(), &status) != 0) return false;
  const auto file_name = lock_table_name(status);
  std::ifstream table("/proc/locks");
  for (std::string line; std::getline(table, line);) {
    if (is_flock_on(line, file_name)) return true;
  }
  return false;
}

}  // namespace ulo::app
