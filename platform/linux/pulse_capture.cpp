// Recording from one sound-server source through libpulse's threaded main
// loop: the read callback hands each fragment over and never blocks, and
// stopping never waits for audio that may not come (a silent source sends
// nothing).
#include <pulse/pulseaudio.h>

#include <optional>

#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "ulo/platform/sound_server.hpp"

namespace ulo::platform {
namespace {

// The server resamples to this rate, so `default_input_config` can promise it whatever the
// hardware runs at.
constexpr std::uint32_t capture_rate = 16'000;
constexpr std::uint32_t fragment_ms = 20;

// One recording, used in order: `connect()`, then `play()`, then destruction. Once the loop's
// thread runs, libpulse calls the static callbacks on it with the loop lock held, so other threads
// take that lock before touching `context_` or `stream_`. `on_data_` and `on_error_` run under it
// too and hold up the loop until they return.
class SourceStream final : public InputStream {
 public:
  SourceStream(std::optional<std::string> source, InputConfig config, DataCallback on_data, ErrorCallback on_error)
      : source_(std::move(source)), config_(config), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  ~SourceStream() override {
    // `connect()` may have stopped at any step and `play()` may never have run, so each handle is
    // checked before it is released.
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    // Stopping waits for the loop's thread to end, and that thread may need the lock: calling this
    // with the lock held would deadlock. The loop is freed last because the context and the stream
    // use it.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }

  std::expected<void, std::string> connect() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return std::unexpected(std::string("cannot create the sound server's main loop"));
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Aurelo");
    if (context_ == nullptr) return std::unexpected(std::string("cannot create a sound server context"));
    pa_context_set_state_callback(context_, signal_loop, loop_);
    // PA_CONTEXT_NOAUTOSPAWN makes a missing server an error instead of starting one. No lock is
    // needed yet, as no callback can run before the loop's thread starts.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
      return std::unexpected(server_error("no sound server"));
    }
    pa_threaded_mainloop_lock(loop_);
    auto state = pa_context_get_state(context_);
    // The wait gives up the lock while it sleeps, and `signal_loop` wakes it at every state
    // change. The state is read under the lock before each wait, so a change that came earlier is
    // not missed. A failed or terminated context ends the loop too.
    while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_wait(loop_);
      state = pa_context_get_state(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    if (state != PA_CONTEXT_READY) return std::unexpected(server_error("no sound server"));
    return {};
  }

  std::expected<void, std::string> play() override {
    pa_threaded_mainloop_lock(loop_);
    auto started = start_recording();
    pa_threaded_mainloop_unlock(loop_);
    return started;
  }

 private:
  // With the loop locked.
  std::expected<void, std::string> start_recording() {
    // The cast to eight bits loses nothing: `build_input_stream` has refused channel counts above
    // PA_CHANNELS_MAX.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, config_.sample_rate, static_cast<std::uint8_t>(config_.channels)};
    stream_ = pa_stream_new(context_, "Dictée", &spec, nullptr);
    if (stream_ == nullptr) return std::unexpected(server_error("cannot create the recording stream"));
    // The callbacks are set before the stream connects, so `on_state` is there to wake the wait
    // below. They keep `this`, so the object must stay at its address.
    pa_stream_set_read_callback(stream_, on_readable, this);
    pa_stream_set_state_callback(stream_, on_state, this);
    pa_stream_set_moved_callback(stream_, on_moved, this);
    pa_buffer_attr attributes{};
    // The largest value leaves the buffer's maximum length to the server.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // At 16,000 Hz, one channel and 4 bytes a sample, 20 ms is 320 samples, so 1,280 bytes a
    // fragment.
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragment_ms * 1000, &spec));
    // A null name records from the server's default source. PA_STREAM_ADJUST_LATENCY has the
    // server fit the source's own latency to `fragsize`, so that fragments come about that often.
    if (pa_stream_connect_record(stream_, source_ ? source_->c_str() : nullptr, &attributes,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
      return std::unexpected(server_error("cannot record from the source"));
    }
    auto state = pa_stream_get_state(stream_);
    // Same wait as in `connect()`, woken by `on_state`.
    while (state != PA_STREAM_READY && PA_STREAM_IS_GOOD(state)) {
      pa_threaded_mainloop_wait(loop_);
      state = pa_stream_get_state(stream_);
    }
    if (state != PA_STREAM_READY) return std::unexpected(server_error("cannot record from the source"));
    return {};
  }

  // Reads the context's last error, so it needs a `context_` and should be called before another
  // request changes that error.
  std::string server_error(std::string_view what) const {
    return std::string(what) + ": " + pa_strerror(pa_context_errno(context_));
  }

  static void signal_loop(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  static void on_state(pa_stream* stream, void* data) {
    auto& self = *static_cast<SourceStream*>(data);
    pa_threaded_mainloop_signal(self.loop_, 0);
    // A failure while `start_recording` still waits is told twice: here, and as the result of
    // `play()`. An ordinary disconnect ends in PA_STREAM_TERMINATED and reports nothing.
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED) self.on_error_(self.server_error("recording failed"));
  }

  // The server moves the stream when its source goes away (to the default).
  static void on_moved(pa_stream* stream, void*) {
    const char* now = pa_stream_get_device_name(stream);
    log::warn(log_targets::audio, "the microphone went away; recording goes on from another source",
              {{"source", now != nullptr ? now : ""}});
  }

  static void on_readable(pa_stream* stream, std::size_t, void* data) {
    auto& self = *static_cast<SourceStream*>(data);
    // Several fragments may be waiting by the time this runs, so it reads until none is left.
    while (pa_stream_readable_size(stream) > 0) {
      const void* bytes = nullptr;
      std::size_t size = 0;
      if (pa_stream_peek(stream, &bytes, &size) < 0) {
        self.on_error_(self.server_error("cannot read the recording"));
        return;
      }
      // Nothing was peeked, so there is nothing to drop. A hole differs: its data is null but its
      // size is not zero, and it must be dropped for the reading to move on.
      if (size == 0) return;
      // A hole (null data) is audio the server lost: nothing to hand over.
      if (bytes != nullptr) {
        // The bytes lie in libpulse's own buffer and are valid only until the drop below.
        self.on_data_(InputData{SampleFormat::F32, {static_cast<const std::byte*>(bytes), size}});
      }
      pa_stream_drop(stream);
    }
  }

  std::optional<std::string> source_;
  InputConfig config_;
  DataCallback on_data_;
  ErrorCallback on_error_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

// A source by its server name, or the default source when it has none. No connection is made until
// a stream is built.
class SourceDevice final : public InputDevice {
 public:
  explicit SourceDevice(std::optional<std::string> source) : source_(std::move(source)) {}

  std::expected<std::string, std::string> name() const override { return source_.value_or("default"); }

  // The server converts whatever the source records to what capture wants.
  std::expected<InputConfig, std::string> default_input_config() const override {
    return InputConfig{1, capture_rate, SampleFormat::F32};
  }

  std::expected<std::unique_ptr<InputStream>, std::string> build_input_stream(const InputConfig& config,
                                                                              DataCallback on_data,
                                                                              ErrorCallback on_error) override {
    // The format is fixed to floats because `start_recording` asks for nothing else; the rate is
    // passed on unchecked.
    if (config.format != SampleFormat::F32 || config.channels == 0 || config.channels > PA_CHANNELS_MAX) {
      return std::unexpected(std::string("the sound server records float samples only"));
    }
    auto stream = std::make_unique<SourceStream>(source_, config, std::move(on_data), std::move(on_error));
    // Connecting here reports an absent server before `play()` is called. On failure `stream` is
    // destroyed on return, which releases whatever `connect()` had made.
    if (auto connected = stream->connect(); !connected) return std::unexpected(connected.error());
    return stream;
  }

 private:
  std::optional<std::string> source_;
};

class SoundServerHost final : public AudioHost {
 public:
  std::unique_ptr<InputDevice> default_input_device() override {
    return std::make_unique<SourceDevice>(std::nullopt);
  }

  std::expected<std::vector<std::unique_ptr<InputDevice>>, std::string> input_devices() override {
    auto sources = list_sound_sources();
    if (!sources) return std::unexpected(sources.error());
    std::vector<std::unique_ptr<InputDevice>> devices;
    // The id is the source's name on the server, the same one recording later connects with.
    for (const auto& source : *sources) devices.push_back(std::make_unique<SourceDevice>(source.id));
    return devices;
  }
};

}  // namespace

std::shared_ptr<AudioHost> make_sound_server_host() { return std::make_shared<SoundServerHost>(); }

}  // namespace ulo::platform
