#pragma once
// An audio host whose input devices play prepared buffers (or WAV files):
// any rate, channel count and sample format, in real time or as fast as the
// consumer takes them. Every operation of a device can be told to fail, so
// the capture service can be driven through each of its paths.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ulo/platform/audio_host.hpp"

namespace ulo::platform {

struct VirtualInput {
  std::string name;
  InputConfig config;
  // Interleaved samples in config.format; played once, then the device is silent.
  std::vector<std::byte> bytes;
  bool real_time = false;
  std::size_t frames_per_buffer = 480;

  // Failures to report instead of doing the operation.
  std::optional<std::string> name_error;
  std::optional<std::string> config_error;
  std::optional<std::string> build_error;
  std::optional<std::string> play_error;
  // Reported through the error callback as soon as the stream plays.
  std::vector<std::string> stream_errors;
};

// Encodes float samples (full scale ±1) in `format`. Formats without an
// encoding here (24-bit, 64-bit integers, DSD) give silence of the right size.
std::vector<std::byte> encode_samples(std::span<const float> samples, SampleFormat format);

// A PCM (8, 16, 24, 32-bit) or IEEE float (32, 64-bit) WAV file as a device
// with the file's rate, channel count and format.
std::expected<VirtualInput, std::string> load_wav_input(const std::filesystem::path& path, std::string name);

class FileAudioHost final : public AudioHost {
 public:
  // `default_device` indexes `devices`; nullopt means no default input device.
  // With `list_error`, enumeration fails with it.
  FileAudioHost(std::vector<VirtualInput> devices, std::optional<std::size_t> default_device,
                std::optional<std::string> list_error = std::nullopt);

  std::unique_ptr<InputDevice> default_input_device() override;
  std::expected<std::vector<std::unique_ptr<InputDevice>>, std::string> input_devices() override;

 private:
  std::vector<VirtualInput> devices_;
  std::optional<std::size_t> default_device_;
  std::optional<std::string> list_error_;
};

}  // namespace ulo::platform
