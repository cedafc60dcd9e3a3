#include "ulo/platform/running_program.hpp"

#include <cstdlib>
#include <system_error>

namespace ulo::platform {

std::filesystem::path program_at(std::string_view kernel_name) {
  constexpr std::string_view deleted = " (deleted)";
  if (kernel_name.ends_with(deleted)) kernel_name.remove_suffix(deleted.size());
  return std::filesystem::path(kernel_name);
}

std::expected<std::filesystem::path, std::string> running_program() {
  // Started by the `ulo-voice` front program, which names itself: that is the
  // program to run again (this one, the application, lies beside it).
  if (const char* front = std::getenv("ULO_VOICE_PROGRAM"); front != nullptr && *front == '/') return program_at(front);
  std::error_code error;
  const auto link = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the running program: " + error.message());
  return program_at(link.native());
}

}  // namespace ulo::platform
