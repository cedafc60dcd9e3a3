#pragma once
// Model files on disk beyond their download: setting aside a file that does
// not load, and deleting a variant the user no longer wants.

#include <filesystem>

#include "ulo/error.hpp"

namespace ulo::app {

// Moves a model file whose load failed because of the file itself (see
// is_model_file_fault) to its ".bad" name (replacing an older one), so it no
// longer counts as downloaded and a new download can take its place; logs
// the move, or why it failed. Any other failure leaves the file in place.
void set_aside_unloadable(const std::filesystem::path& file, const AppError& failure);

// Removes the model file and any partial or set-aside copy of it. A missing
// file is no error.
Result<void> delete_model_files(const std::filesystem::path& file);

}  // namespace ulo::app
