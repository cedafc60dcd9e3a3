#pragma once
// ggml's CPU kernels. The distribution build ships one CPU back end per x86-64
// level as a library in a private folder next to the program's; the best one
// this processor runs is loaded before the first model. The developer build
// links its native kernels in and has nothing to load. Either way the kernels
// in use are named once in the log.

#include <expected>
#include <string>

namespace ulo::app {

// Idempotent and thread-safe; an error when no CPU back end could be loaded.
std::expected<void, std::string> load_whisper_cpu_kernels();

}  // namespace ulo::app
