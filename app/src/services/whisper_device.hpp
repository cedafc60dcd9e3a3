#pragma once
// The compute devices of the back ends built into whisper.cpp's ggml: which
// GPU a model would run on, if any.

#include <cstdint>
#include <optional>
#include <string>

namespace ulo::app {

struct ComputeDevice {
  std::string backend;      // ggml's device name, e.g. "Vulkan0"
  std::string description;  // e.g. the GPU's model
  std::uint64_t free_bytes = 0;   // as the device reports it; 0 with total 0
  std::uint64_t total_bytes = 0;  // when it reports nothing
};

// Working memory a recognition needs on the device beyond the weights (the
// encoder's and decoder's buffers and the attention caches).
inline constexpr std::uint64_t kGpuWorkingBytes = 320ull << 20;

// Why a model file of `model_bytes` would not fit in what `device` has free,
// or none when it fits or the device does not say. whisper.cpp ends the
// process when a device runs out of memory while loading, so this is asked
// before.
std::optional<std::string> memory_shortfall(const ComputeDevice& device, std::uint64_t model_bytes);

// The first GPU (discrete or integrated) that ggml offers, as whisper.cpp
// picks it; none on a CPU-only build or machine.
std::optional<ComputeDevice> first_gpu();

// The processor, as ggml describes its CPU device.
std::string cpu_description();

}  // namespace ulo::app
