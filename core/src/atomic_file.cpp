/*
 * Replaces files so that a reader finds either the old contents or the new. write_file_atomically
 * fills a temporary file beside the target, flushes it to disk and renames it over the target; a
 * failure up to the rename removes the temporary file and leaves the target alone. rename_durably
 * does the rename for a file that already exists, and read_file loads one whole.
 */
#include "ulo/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulo {
namespace {

std::string describe(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

// Owns a descriptor and closes it on each way out of a scope. A negative number, from a failed
// open or left by release(), is skipped.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// One write may take fewer bytes than offered, so the loop goes on with the rest. On false, errno
// still tells the caller why.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes a rename in `path`'s folder durable.
std::expected<void, std::string> sync_parent_directory(const std::filesystem::path& path) {
  // A bare name such as "notes.txt" has no parent path; its folder is the current directory.
  const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) return std::unexpected(describe(parent, errno));
  return {};
}

}  // namespace

std::expected<void, std::string> rename_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  // An error does not prove that nothing moved: if syncing the folder fails, the file is already
  // at `to`.
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(describe(from, errno));
  return sync_parent_directory(to);
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                                       mode_t mode) {
  auto temp_path = path;
  // The temporary file shares the target's folder because a rename cannot cross file systems.
  // mkostemp replaces the X's in the string with a unique ending.
  temp_path += ".tmp-XXXXXX";
  std::string temp_name = temp_path.string();
  FileDescriptor file(::mkostemp(temp_name.data(), O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(describe(temp_name, errno));
  // The error number arrives by value, read before unlink can change errno.
  const auto fail_and_remove = [&](int error) {
    ::unlink(temp_name.c_str());
    return std::unexpected(describe(path, error));
  };
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fchmod(file.get(), mode) != 0 || !write_all(file.get(), bytes) || ::fsync(file.get()) != 0) {
    return fail_and_remove(errno);
  }
  // Releasing first keeps the destructor from closing the same number again.
  if (::close(file.release()) != 0) return fail_and_remove(errno);
  if (::rename(temp_name.c_str(), path.c_str()) != 0) return fail_and_remove(errno);
  // The file is in place; a directory that cannot be synced only weakens durability.
  (void)sync_parent_directory(path);
  return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(describe(path, errno));
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) return std::unexpected(describe(path, errno));
  return contents.str();
}

}  // namespace ulo
