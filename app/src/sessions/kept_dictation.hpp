#pragma once
// The audio of the last dictation whose recognition failed, kept in the data
// directory (owner-only) so that it can be recognised again: nothing the user
// said is lost to an unreachable server. One at a time; a retry that succeeds
// removes it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "ulo/error.hpp"

namespace ulo::app {

struct AppPaths;

std::filesystem::path kept_dictation_file(const AppPaths& paths);
Result<void> keep_dictation(const AppPaths& paths, const std::vector<std::int16_t>& samples);
// None when no dictation is kept (or the file is not one we wrote).
std::optional<std::vector<std::int16_t>> kept_dictation(const AppPaths& paths);
void forget_kept_dictation(const AppPaths& paths);

}  // namespace ulo::app
