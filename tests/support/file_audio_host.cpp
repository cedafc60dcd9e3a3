/*
 * Replays prepared sample bytes as audio input. The host makes a device for an entry of its
 * vector, the device builds a stream, and the stream's own thread pushes the bytes through the
 * callbacks once play() is called. Devices and streams hold references into the host's vector, so
 * the host must outlive both. Each operation looks at its configured error first and returns that
 * instead of doing its work.
 */
#include "file_audio_host.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ulo::platform {
namespace {

// Delivers the device's buffer on its own thread, like a sound card would.
class VirtualStream final : public InputStream {
 public:
  VirtualStream(const VirtualInput& device, const InputConfig& config, DataCallback on_data, ErrorCallback on_error)
      : device_(device), config_(config), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  // The flag is set under the mutex so that a thread about to wait cannot miss the wake-up. The
  // join lets a running callback finish, so none comes after destruction.
  ~VirtualStream() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (player_.joinable()) player_.join();
  }

  // The thread stays joinable after it has delivered everything, so a second call starts nothing
  // and a stream plays its bytes once.
  std::expected<void, std::string> play() override {
    if (device_.play_error) return std::unexpected(*device_.play_error);
    if (!player_.joinable()) player_ = std::thread([this] { run(); });
    return {};
  }

 private:
  void run() {
    for (const auto& error : device_.stream_errors) on_error_(error);
    const std::size_t frame_bytes = config_.channels * sample_format_bytes(config_.format);
    // At least one frame, since a step of zero would stay on the same offset. Stereo with 2-byte
    // samples makes 4-byte frames, so 480 frames give 1920 bytes.
    const std::size_t buffer_bytes = std::max<std::size_t>(device_.frames_per_buffer, 1) * frame_bytes;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t offset = 0; offset < device_.bytes.size(); offset += buffer_bytes) {
      // Deadlines count from the start, so time spent in callbacks does not add up. At 48000 Hz,
      // offset 1920 with 4-byte frames is frame 480, due after 10 ms.
      if (device_.real_time && !wait_until(start + played_time(offset / frame_bytes))) return;
      if (!device_.real_time && stopped()) return;
      // The last buffer may be short: 5000 bytes go out as 1920, 1920 and 1160.
      const auto size = std::min(buffer_bytes, device_.bytes.size() - offset);
      on_data_(InputData{config_.format, std::span<const std::byte>(device_.bytes).subspan(offset, size)});
    }
  }

  std::chrono::steady_clock::duration played_time(std::size_t frames) const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / std::max<double>(config_.sample_rate, 1.0)));
  }

  // False when the stream is stopped before `deadline`.
  bool wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The predicate's result tells a stop from a timeout and absorbs spurious wake-ups.
    return !wake_.wait_until(lock, deadline, [this] { return stopping_; });
  }

  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  const VirtualInput& device_;
  InputConfig config_;
  DataCallback on_data_;
  ErrorCallback on_error_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread player_;
};

class VirtualDevice final : public InputDevice {
 public:
  explicit VirtualDevice(const VirtualInput& input) : input_(input) {}

  std::expected<std::string, std::string> name() const override {
    if (input_.name_error) return std::unexpected(*input_.name_error);
    return input_.name;
  }

  std::expected<InputConfig, std::string> default_input_config() const override {
    if (input_.config_error) return std::unexpected(*input_.config_error);
    return input_.config;
  }

  std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputConfig& config,
                                                                              DataCallback on_data,
                                                                              ErrorCallback on_error) override {
    if (input_.build_error) return std::unexpected(*input_.build_error);
    return std::make_unique<VirtualStream>(input_, config, std::move(on_data), std::move(on_error));
  }

 private:
  const VirtualInput& input_;
};

}  // namespace

FileAudioHost::FileAudioHost(std::vector<VirtualInput> devices, std::optional<std::size_t> default_device,
                             std::optional<std::string> list_error)
    : devices_(std::move(devices)), default_device_(default_device), list_error_(std::move(list_error)) {}

std::unique_ptr<InputDevice> FileAudioHost::default_input_device() {
  // An index past the end counts as no default: with two devices, 2 gives nullptr.
  if (!default_device_ || *default_device_ >= devices_.size()) return nullptr;
  return std::make_unique<VirtualDevice>(devices_[*default_device_]);
}

std::expected<std::vector<std::unique_ptr<InputDevice>>, std::string> FileAudioHost::input_devices() {
  if (list_error_) return std::unexpected(*list_error_);
  std::vector<std::unique_ptr<InputDevice>> devices;
  for (const auto& device : devices_) devices.push_back(std::make_unique<VirtualDevice>(device));
  return devices;
}

}  // namespace ulo::platform
