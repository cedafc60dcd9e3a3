#include "services/whisper_device.hpp"

#include <ggml-backend.h>

namespace ulo::app {

std::optional<ComputeDevice> first_gpu() {
  for (std::size_t i = 0; i < ggml_backend_dev_count(); ++i) {
    auto* device = ggml_backend_dev_get(i);
    const auto type = ggml_backend_dev_type(device);
    if (type == GGML_BACKEND_DEVICE_TYPE_GPU || type == GGML_BACKEND_DEVICE_TYPE_IGPU) {
      return ComputeDevice{ggml_backend_dev_name(device), ggml_backend_dev_description(device)};
    }
  }
  return std::nullopt;
}

std::string cpu_description() {
  auto* device = ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_CPU);
  return device != nullptr ? ggml_backend_dev_description(device) : "CPU";
}

}  // namespace ulo::app
