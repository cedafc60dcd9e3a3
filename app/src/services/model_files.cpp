/*
 * Takes a model file out of use, by renaming it after a failed load or by deleting it with its
 * partial and bad copies.
 */
#include "services/model_files.hpp"

#include <system_error>

#include "services/whisper_local.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
void set_aside_unloadable(const std::filesystem::path& file, const AppError& failure) {
  // A failure with another cause leaves the file alone, so it need not be downloaded again.
  if (!is_model_file_fault(failure)) return;
  const auto bad = asr::bad_path(file);
  if (auto moved = rename_durably(file, bad); !moved) {
    log::error(log_targets::model_files, "could not set the unloadable model file aside",
               {{"model", file}, {"error", moved.error()}});
    return;
  }
  log::warn(log_targets::model_files, "unloadable model file set aside", {{"model", file}, {"moved_to", bad}});
}

Result<void> delete_model_files(const std::filesystem::path& file) {
  for (const auto& path : {file, asr::partial_path(file), asr::bad_path(file)}) {
    std::error_code error;
    // A missing file is no error here, so deleting twice succeeds. The first real failure ends the
    // loop and leaves the later paths in place.
    std::filesystem::remove(path, error);
    if (error) return fail(ErrorKind::io, path.string() + ": " + error.message());
  }
  log::info(log_targets::model_files, "model file deleted", {{"model", file}});
  return {};
}

}  // namespace ulo::app
