#include "services/whisper_kernels.hpp"

#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include <ggml-backend.h>

#include "services/whisper_engine_inner.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

// The instruction sets the loaded CPU back end was compiled for, e.g. "SSE3 SSSE3 AVX".
std::string cpu_kernel_features(ggml_backend_reg_t cpu) {
  auto get_features = reinterpret_cast<ggml_backend_get_features_t>(
      ggml_backend_reg_get_proc_address(cpu, "ggml_backend_get_features"));
  if (get_features == nullptr) return {};
  std::string names;
  for (auto* feature = get_features(cpu); feature->name != nullptr; ++feature) {
    if (std::string_view(feature->value) != "1") continue;
    if (!names.empty()) names += ' ';
    names += feature->name;
  }
  return names;
}

#ifdef ULO_WHISPER_KERNEL_DIR
// Relative to the running program, so an unpacked package works from any root.
std::expected<std::filesystem::path, std::string> kernel_dir() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the running program: " + error.message());
  return (program.parent_path() / ULO_WHISPER_KERNEL_DIR).lexically_normal();
}

std::expected<void, std::string> load_from_kernel_dir() {
  auto dir = kernel_dir();
  if (!dir) return std::unexpected(dir.error());
  ggml_backend_load_all_from_path(dir->c_str());
  if (ggml_backend_reg_by_name("CPU") == nullptr) {
    return std::unexpected("no whisper.cpp CPU kernels for this processor in " + dir->string());
  }
  return {};
}
#else
std::expected<void, std::string> load_from_kernel_dir() { return {}; }
#endif

std::expected<void, std::string> load_once() {
  if (auto loaded = load_from_kernel_dir(); !loaded) return loaded;
  auto* cpu = ggml_backend_reg_by_name("CPU");
  if (cpu == nullptr) return std::unexpected(std::string("whisper.cpp has no CPU back end"));
  log::info(whisper_log_target, "whisper.cpp CPU kernels", {{"features", cpu_kernel_features(cpu)}});
  return {};
}

std::once_flag loaded;
std::expected<void, std::string> load_outcome;

}  // namespace

std::expected<void, std::string> load_whisper_cpu_kernels() {
  std::call_once(loaded, [] { load_outcome = load_once(); });
  return load_outcome;
}

std::string whisper_cpu_kernel_features() {
  auto* cpu = ggml_backend_reg_by_name("CPU");
  return cpu == nullptr ? std::string() : cpu_kernel_features(cpu);
}

}  // namespace ulo::app
