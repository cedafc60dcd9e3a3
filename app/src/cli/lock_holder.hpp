#pragma once
// Whether the running instance is alive, judged by its instance lock.

#include <filesystem>

namespace ulo::app {

// True while a live process holds an flock on `file`, seen through the
// instance's whole-file lock (F_OFD_GETLK), else in /proc/locks: never by
// taking the lock, as a probe that took it, even briefly, would make an
// instance starting at that moment believe another one runs.
bool lock_is_held(const std::filesystem::path& file);

}  // namespace ulo::app
