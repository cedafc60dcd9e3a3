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

// The instruction sets the CPU kernels in use were compiled for (e.g.
// "SSE3 SSSE3 AVX AVX2 F16C FMA BMI2"); empty before the first model load.
std::string whisper_cpu_kernel_features();

}  // namespace ulo::app
