/*
 * Keeps one dictation's audio as a WAV file under a fixed name in the data directory, where each
 * new one replaces the last. Writing reports its errors, reading gives none for a file that cannot
 * be opened, and forgetting ignores failures.
 */
#include "sessions/kept_dictation.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "config/paths.hpp"
#include "ulo/asr/wav.hpp"
#include "ulo/atomic_file.hpp"

namespace ulo::app {

std::filesystem::path kept_dictation_file(const AppPaths& paths) { return paths.data_dir / "kept-dictation.wav"; }

Result<void> keep_dictation(const AppPaths& paths, const std::vector<std::int16_t>& samples) {
  // The atomic write spares readers a half-written file, and mode 0600 limits access to the owner.
  if (auto written = write_file_atomically(kept_dictation_file(paths), asr::wav_file(samples), 0600); !written) {
    return fail(ErrorKind::io, "could not keep the dictation's audio: " + written.error());
  }
  return {};
}

std::optional<std::vector<std::int16_t>> kept_dictation(const AppPaths& paths) {
  std::ifstream in(kept_dictation_file(paths), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string file(std::istreambuf_iterator<char>(in), {});
  return asr::wav_samples(file);
}

// With the error code overload, a missing file or a failed removal does not throw.
void forget_kept_dictation(const AppPaths& paths) {
  std::error_code ignored;
  std::filesystem::remove(kept_dictation_file(paths), ignored);
}

}  // namespace ulo::app
