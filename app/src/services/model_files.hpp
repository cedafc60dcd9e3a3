#pragma once
// Model files on disk beyond their download: setting aside a file that does
// not load, and deleting a variant the user no longer wants.

#include <filesystem>

#include "ulo/error.hpp"

namespace ulo::app {

// Moves a model file that failed to load to its ".bad" name (replacing an
// older one), so it no longer counts as downloaded and a new download can
// take its place; logs the move, or why it failed.
void set_aside_unloadable(const std::filesystem::path& file);

// Removes the model file and any partial or set-aside copy of it. A missing
// file is no error.
Result<void> delete_model_files(const std::filesystem::path& file);

}  // namespace ulo::app
