#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>
#include <portaudio.h>

#include "ulo/log.hpp"
#include "ulo/platform/audio_host.hpp"

namespace ulo::platform {
namespace {

// PortAudio's set-up, enumeration and stream opening are not thread-safe.
// Recursive because the last reference to a session may go while it is held.
std::recursive_mutex& portaudio_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::string error_text(PaError error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    if (const auto* host = Pa_GetLastHostErrorInfo(); host && host->errorText && *host->errorText) {
      text += ": ";
      text += host->errorText;
    }
  }
  return text;
}

constexpr std::string_view audio_log_target = "ulo_voice::audio";

// ALSA's and JACK's own messages (probing absent cards and servers) go to
// our log at DEBUG instead of standard error.
void alsa_message(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  log::debug(audio_log_target, "alsa",
             {{"message", std::string(text)}, {"at", fmt::format("{}:{} {}", file, line, function)}, {"error", error}});
}

void jack_message(const char* text) { log::debug(audio_log_target, "jack", {{"message", std::string(text)}}); }

// The libraries are those PortAudio was linked with; they are looked up at
// run time so that a build without one still works.
void quiet_audio_libraries() {
  static std::once_flag done;
  std::call_once(done, [] {
    ::setenv("JACK_NO_START_SERVER", "1", 0);  // never spawn a JACK server just to probe it
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using JackHandler = void (*)(const char*);
    if (auto* set_alsa = reinterpret_cast<int (*)(AlsaHandler)>(::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))) {
      set_alsa(&alsa_message);
    }
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
      if (auto* set_jack = reinterpret_cast<void (*)(JackHandler)>(::dlsym(RTLD_DEFAULT, name))) set_jack(&jack_message);
    }
  });
}

// One initialisation of the library, shared by every device and stream taken
// from it. Devices are enumerated when it starts, so a later session sees
// devices plugged in meanwhile.
class Session {
 public:
  Session() : status_((quiet_audio_libraries(), Pa_Initialize())) {}  // under portaudio_mutex(), see acquire()
  ~Session() {
    std::lock_guard lock(portaudio_mutex());
    if (status_ == paNoError) Pa_Terminate();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PaError status() const { return status_; }

 private:
  PaError status_;
};

std::expected<PaSampleFormat, std::string> portaudio_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::F32: return paFloat32;
    case SampleFormat::I32: return paInt32;
    case SampleFormat::I24: return paInt24;
    case SampleFormat::I16: return paInt16;
    case SampleFormat::I8: return paInt8;
    case SampleFormat::U8: return paUInt8;
    default: return std::unexpected("sample format " + std::string(sample_format_name(format)) + " is not available");
  }
}

class PortAudioStream final : public InputStream {
 public:
  PortAudioStream(std::shared_ptr<Session> session, const InputConfig& config, DataCallback on_data,
                  ErrorCallback on_error)
      : session_(std::move(session)),
        format_(config.format),
        frame_bytes_(config.channels * sample_format_bytes(config.format)),
        on_data_(std::move(on_data)),
        on_error_(std::move(on_error)) {}

  ~PortAudioStream() override {
    if (!stream_) return;
    std::lock_guard lock(portaudio_mutex());
    // Closing an active stream aborts it; no callback runs after this returns.
    Pa_CloseStream(stream_);
  }

  std::expected<void, std::string> open(PaDeviceIndex device, const InputConfig& config, PaSampleFormat format) {
    // The device's high latency: its low one woke the audio threads (and,
    // through ALSA, the PulseAudio client) hundreds of times a second, for a
    // dictation that gains nothing from hearing sooner than one 100 ms block
    // at a time. The buffer size stays the library's own.
    const auto* info = Pa_GetDeviceInfo(device);
    const PaStreamParameters input{device, config.channels, format,
                                   info ? info->defaultHighInputLatency : 0.0, nullptr};
    const PaError error = Pa_OpenStream(&stream_, &input, nullptr, config.sample_rate,
                                        paFramesPerBufferUnspecified, paNoFlag, &PortAudioStream::callback, this);
    if (error != paNoError) {
      stream_ = nullptr;
      return std::unexpected(error_text(error));
    }
    return {};
  }

  std::expected<void, std::string> play() override {
    std::lock_guard lock(portaudio_mutex());
    if (const PaError error = Pa_StartStream(stream_); error != paNoError) return std::unexpected(error_text(error));
    return {};
  }

 private:
  static int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags flags, void* self) {
    auto& stream = *static_cast<PortAudioStream*>(self);
    if (flags & paInputOverflow) stream.on_error_("input overflow: samples were lost");
    if (input) {
      stream.on_data_(InputData{
          stream.format_, std::span<const std::byte>(static_cast<const std::byte*>(input), frames * stream.frame_bytes_)});
    }
    return paContinue;
  }

  std::shared_ptr<Session> session_;
  SampleFormat format_;
  std::size_t frame_bytes_;
  DataCallback on_data_;
  ErrorCallback on_error_;
  PaStream* stream_ = nullptr;
};

class PortAudioDevice final : public InputDevice {
 public:
  PortAudioDevice(std::shared_ptr<Session> session, PaDeviceIndex index) : session_(std::move(session)), index_(index) {}

  std::expected<std::string, std::string> name() const override {
    std::lock_guard lock(portaudio_mutex());
    const auto* info = Pa_GetDeviceInfo(index_);
    if (!info || !info->name) return std::unexpected(std::string("device has no name"));
    return std::string(info->name);
  }

  // PortAudio has no default configuration: the device's default rate, at
  // most two channels (ALSA's "default" claims 32) and float samples.
  std::expected<InputConfig, std::string> default_input_config() const override {
    std::lock_guard lock(portaudio_mutex());
    const auto* info = Pa_GetDeviceInfo(index_);
    if (!info) return std::unexpected(std::string("device is gone"));
    return InputConfig{static_cast<std::uint16_t>(std::clamp(info->maxInputChannels, 0, 2)),
                       static_cast<std::uint32_t>(std::lround(std::max(info->defaultSampleRate, 0.0))),
                       SampleFormat::F32};
  }

  std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputConfig& config,
                                                                              DataCallback on_data,
                                                                              ErrorCallback on_error) override {
    const auto format = portaudio_format(config.format);
    if (!format) return std::unexpected(format.error());
    auto stream = std::make_unique<PortAudioStream>(session_, config, std::move(on_data), std::move(on_error));
    std::lock_guard lock(portaudio_mutex());
    if (auto opened = stream->open(index_, config, *format); !opened) return std::unexpected(opened.error());
    return stream;
  }

 private:
  std::shared_ptr<Session> session_;
  PaDeviceIndex index_;
};

class PortAudioHost final : public AudioHost {
 public:
  std::unique_ptr<InputDevice> default_input_device() override {
    std::lock_guard lock(portaudio_mutex());
    auto session = acquire();
    if (session->status() != paNoError) return nullptr;
    const PaDeviceIndex index = Pa_GetDefaultInputDevice();
    if (index == paNoDevice) return nullptr;
    return std::make_unique<PortAudioDevice>(std::move(session), index);
  }

  std::expected<std::vector<std::unique_ptr<InputDevice>>, std::string> input_devices() override {
    std::lock_guard lock(portaudio_mutex());
    auto session = acquire();
    if (session->status() != paNoError) return std::unexpected(error_text(session->status()));
    const PaDeviceIndex count = Pa_GetDeviceCount();
    if (count < 0) return std::unexpected(error_text(count));
    std::vector<std::unique_ptr<InputDevice>> devices;
    for (PaDeviceIndex index = 0; index < count; ++index) {
      const auto* info = Pa_GetDeviceInfo(index);
      if (info && info->maxInputChannels > 0) devices.push_back(std::make_unique<PortAudioDevice>(session, index));
    }
    return devices;
  }

 private:
  // The running session, or a new one when nothing holds the last.
  std::shared_ptr<Session> acquire() {
    if (auto session = session_.lock()) return session;
    auto session = std::make_shared<Session>();
    session_ = session;
    return session;
  }

  std::weak_ptr<Session> session_;
};

}  // namespace

std::shared_ptr<AudioHost> make_portaudio_host() { return std::make_shared<PortAudioHost>(); }

}  // namespace ulo::platform
