#include "application_program.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <unistd.h>

namespace ulo::launcher {
namespace {

// Installed, the front program is <prefix>/bin/ulo-voice and the application
// <prefix>/lib/ulo-voice/ulo-voice; in the build tree, both are in the build
// directory's top and its lib/ulo-voice.
constexpr std::array<const char*, 2> application_locations{"../lib/ulo-voice/ulo-voice", "lib/ulo-voice/ulo-voice"};

constexpr int exit_cannot_start = 127;

}  // namespace

int run_application(char** argv) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "ulo-voice: cannot find the running program: " << error.message() << '\n';
    return exit_cannot_start;
  }
  ::setenv("ULO_VOICE_PROGRAM", self.c_str(), 1);
  std::string tried;
  for (const char* location : application_locations) {
    const auto application = (self.parent_path() / location).lexically_normal();
    ::execv(application.c_str(), argv);
    tried += (tried.empty() ? "" : ", ") + application.string() + " (" + std::strerror(errno) + ")";
  }
  std::cerr << "ulo-voice: cannot start the application: " << tried << '\n';
  return exit_cannot_start;
}

}  // namespace ulo::launcher
