#include "cli/lock_holder.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// The running instance's lock of the whole file, which F_OFD_GETLK reports
// without taking it (instances before it have only their flock).
bool whole_file_lock_is_held(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

bool lock_is_held(const std::filesystem::path& file) {
  if (whole_file_lock_is_held(file)) return true;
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
