#include "services/whisper_device.hpp"

#include <ggml-backend.h>

#include <fmt/format.h>

namespace ulo::app {

std::optional<ComputeDevice> first_gpu() {
  for (std::size_t i = 0; i < ggml_backend_dev_count(); ++i) {
    auto* device = ggml_backend_dev_get(i);
    const auto type = ggml_backend_dev_type(device);
    if (type == GGML_BACKEND_DEVICE_TYPE_GPU || type == GGML_BACKEND_DEVICE_TYPE_IGPU) {
      std::size_t free = 0, total = 0;
      ggml_backend_dev_memory(device, &free, &total);
      return ComputeDevice{ggml_backend_dev_name(device), ggml_backend_dev_description(device), free, total};
    }
  }
  return std::nullopt;
}

std::optional<std::string> memory_shortfall(const ComputeDevice& device, std::uint64_t model_bytes) {
  if (device.total_bytes == 0) return std::nullopt;
  const std::uint64_t needed = model_bytes + kGpuWorkingBytes;
  if (device.free_bytes >= needed) return std::nullopt;
  constexpr std::uint64_t mib = 1ull << 20;
  return fmt::format("not enough free memory on it: {} MiB free, the model needs about {} MiB",
                     device.free_bytes / mib, (needed + mib - 1) / mib);
}

std::string cpu_description() {
  auto* device = ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU);
  return device != nullptr ? ggml_backend_dev_description(device) : "CPU";
}

}  // namespace ulo::app
