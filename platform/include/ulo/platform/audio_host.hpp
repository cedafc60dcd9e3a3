#pragma once
// The audio input system: its devices, their default configuration, and input
// streams that deliver interleaved samples of the device's own format on the
// library's audio thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32 };

// "I16", "F32", ...
std::string_view sample_format_name(SampleFormat format);
// Bytes per sample (I24 and U24 are packed in 3 bytes).
std::size_t sample_format_bytes(SampleFormat format);

struct InputConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
};

// One delivery of the data callback: whole interleaved frames in the stream's
// format, valid only during the call.
struct InputData {
  SampleFormat format;
  std::span<const std::byte> bytes;
  std::size_t samples() const { return bytes.size() / sample_format_bytes(format); }
};

// Called on the library's audio thread; must not block.
using DataCallback = std::move_only_function<void(const InputData&)>;
// Errors the library reports while a stream runs.
using ErrorCallback = std::move_only_function<void(std::string_view error)>;

// A running (once played) input stream. Destroying it stops the stream and
// releases both callbacks with everything they own.
class InputStream {
 public:
  virtual ~InputStream() = default;
  virtual std::expected<void, std::string> play() = 0;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual std::expected<std::string, std::string> name() const = 0;
  virtual std::expected<InputConfig, std::string> default_input_config() const = 0;
  virtual std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputConfig& config,
                                                                                      DataCallback on_data,
                                                                                      ErrorCallback on_error) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  // nullptr when the system has no default input device.
  virtual std::unique_ptr<InputDevice> default_input_device() = 0;
  // In the order the system enumerates them.
  virtual std::expected<std::vector<std::unique_ptr<InputDevice>>, std::string> input_devices() = 0;
};

// The system's audio through PortAudio.
std::shared_ptr<AudioHost> make_portaudio_host();

}  // namespace ulo::platform
