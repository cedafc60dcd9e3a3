#pragma once
// The compute devices of the back ends built into whisper.cpp's ggml: which
// GPU a model would run on, if any.

#include <optional>
#include <string>

namespace ulo::app {

struct ComputeDevice {
  std::string backend;      // ggml's device name, e.g. "Vulkan0"
  std::string description;  // e.g. the GPU's model
};

// The first GPU (discrete or integrated) that ggml offers, as whisper.cpp
// picks it; none on a CPU-only build or machine.
std::optional<ComputeDevice> first_gpu();

// The processor, as ggml describes its CPU device.
std::string cpu_description();

}  // namespace ulo::app
