#pragma once
// The running program's path, as the user (or the desktop) can start it again.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ulo::platform {

// Once a package upgrade has replaced the program's file, the kernel names
// the running one "<path> (deleted)": the new program is at <path>.
std::filesystem::path program_at(std::string_view kernel_name);

// program_at() of ULO_VOICE_PROGRAM when the `ulo-voice` front program set
// it, else of /proc/self/exe.
std::expected<std::filesystem::path, std::string> running_program();

}  // namespace ulo::platform
