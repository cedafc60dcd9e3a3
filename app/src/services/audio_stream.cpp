/*
 * Runs a microphone capture on its own thread and hands the resulting blocks to a queue. start()
 * creates the queue and the signals and spawns the thread; capture() then picks the device, builds
 * the pipeline and starts the stream. From there the device callback converts samples and sends
 * blocks, while the capture thread only waits for the stop and logs dropped blocks. The callback
 * owns the sender, so tearing down the stream also closes the queue. CaptureSignals is shared by
 * the thread and the AudioStream, and carries the stop one way and the opening result the other.
 */
#include "services/audio_stream.hpp"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "ulo/audio/pipeline.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::services {

// What the caller and the capture thread tell each other: the stop request
// one way, whether the device opened the other.
struct CaptureSignals {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop_sent = false;
  bool open = false;
  std::optional<std::string> failure;

  // A stop sent before the device has opened is kept: wait_for_stop() then returns at once, and
  // the capture ends right after opening.
  void send_stop() { set([this] { stop_sent = true; }); }
  void report_open() { set([this] { open = true; }); }
  void report_failure(std::string message) { set([&] { failure = std::move(message); }); }

  // Waits in slices of 500 ms until the stop is sent, calling `each_slice`
  // between them.
  template <typename F>
  void wait_for_stop(F each_slice) {
    std::unique_lock lock(mutex);
    while (!changed.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_sent; })) {
      // Unlocked during the call, so that send_stop() is not held up by the logging done there.
      lock.unlock();
      each_slice();
      lock.lock();
    }
  }

  // The failure that ended the capture before its device streamed, if any.
  std::optional<std::string> wait_for_opening() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return open || failure; });
    // Returned as a copy, so a second call gets the same failure.
    return failure;
  }

 private:
  template <typename F>
  void set(F change) {
    {
      // Changing the value under the mutex keeps a waiter from missing it between testing its
      // condition and going to sleep.
      std::lock_guard lock(mutex);
      change();
    }
    changed.notify_all();
  }
};

namespace {

// Linux allows 16 bytes for a thread name, terminator included; these 15 characters just fit, and
// a longer name would be refused.
constexpr char kThreadName[] = "ulo-voice-audio";

using platform::SampleFormat;

// Everything the device's data callback owns: the pipeline, the scratch
// buffer of float samples and the sending end of the block queue.
struct CaptureState {
  CaptureState(audio::AudioPipeline pipeline_, BlockSender sender_, SampleFormat format_)
      : pipeline(std::move(pipeline_)), sender(std::move(sender_)), format(format_) {
    sink = [this](std::span<const std::int16_t> block) { sender.send(block); };
    // Room reserved up front: a callback that delivers no more samples than this does not allocate
    // for the scratch buffer.
    scratch.reserve(pipeline.chunk() * 2);
  }
  CaptureState(const CaptureState&) = delete;  // `sink` points into this object
  CaptureState& operator=(const CaptureState&) = delete;

  // Device samples to floats in the scratch buffer, then through the pipeline.
  void on_data(const platform::InputData& data) {
    // Integer division leaves out a trailing partial sample. For F32, 2048 bytes give 512 samples.
    const std::size_t count = data.bytes.size() / platform::sample_format_bytes(format);
    scratch.clear();
    scratch.resize(count);
    switch (format) {
      case SampleFormat::F32:
        std::memcpy(scratch.data(), data.bytes.data(), count * sizeof(float));
        break;
      case SampleFormat::I16:
        for (std::size_t i = 0; i < count; ++i) {
          // Dividing by 32768 maps the signed range to [-1, 1): -32768 becomes -1.0 and 16384
          // becomes 0.5.
          scratch[i] = static_cast<float>(read<std::int16_t>(data, i)) / 32'768.0f;
        }
        break;
      default:  // U16, the only other format a capture accepts
        for (std::size_t i = 0; i < count; ++i) {
          // Unsigned samples have their silence at 32768, so the midpoint is subtracted first: 0
          // becomes -1.0, 32768 becomes 0.0 and 49152 becomes 0.5.
          scratch[i] = (static_cast<float>(read<std::uint16_t>(data, i)) - 32'768.0f) / 32'768.0f;
        }
    }
    pipeline.push(scratch, sink);
  }

  template <typename T>
  static T read(const platform::InputData& data, std::size_t index) {
    T value;
    // Copied byte by byte because the device buffer is plain bytes, with no promise that it is
    // aligned for T.
    std::memcpy(&value, data.bytes.data() + index * sizeof(T), sizeof(T));
    return value;
  }

  audio::AudioPipeline pipeline;
  BlockSender sender;
  SampleFormat format;
  std::vector<float> scratch;
  audio::BlockSink sink;
};

// A wanted device that is missing is an error; the default device is not used in its place. The
// caller takes ownership of the device returned.
std::expected<std::unique_ptr<platform::InputDevice>, std::string> choose_device(
    platform::AudioHost& host, const std::optional<std::string>& wanted) {
  if (!wanted) {
    auto device = host.default_input_device();
    if (!device) return std::unexpected(std::string("no default input device"));
    return device;
  }
  auto devices = host.input_devices();
  if (!devices) return std::unexpected("cannot list input devices: " + devices.error());
  for (auto& device : *devices) {
    const auto name = device->name();
    // The match is exact and the first one wins; a device whose name cannot be read is passed
    // over.
    if (name && *name == *wanted) return std::move(device);
  }
  return std::unexpected(fmt::format("input device `{}` not found", *wanted));
}

// Must stay in step with the switch in CaptureState::on_data(), whose default branch reads the
// samples as U16: a format added here needs its own case there.
bool accepted(SampleFormat format) {
  return format == SampleFormat::F32 || format == SampleFormat::I16 || format == SampleFormat::U16;
}

std::expected<void, std::string> capture(platform::AudioHost& host, const std::optional<std::string>& wanted,
                                         BlockSender sender, CaptureSignals& signals) {
  auto device = choose_device(host, wanted);
  if (!device) return std::unexpected(device.error());
  const auto config = (*device)->default_input_config();
  if (!config) return std::unexpected("cannot read default input config: " + config.error());
  log::info(app::log_targets::audio_stream, "starting audio capture",
            {{"device", (*device)->name().value_or("")},
             {"sample_rate", config->sample_rate},
             {"channels", config->channels},
             {"sample_format", platform::sample_format_name(config->format)}});

  auto pipeline = audio::AudioPipeline::create(config->sample_rate, config->channels);
  if (!pipeline) return std::unexpected(pipeline.error());
  if (!accepted(config->format)) {
    return std::unexpected(fmt::format("unsupported sample format: {}", platform::sample_format_name(config->format)));
  }
  // The audio thread only counts dropped blocks; they are reported from here.
  const auto overflows = sender.overflows();
  // Total already logged, so that each warning gives only the new drops: totals of 5 and then 8
  // are logged as 5 and 3.
  std::uint64_t reported = 0;
  const auto report_overflows = [&] {
    const auto dropped = overflows->load(std::memory_order_relaxed);
    if (dropped == reported) return;
    log::warn(app::log_targets::audio_stream, "audio blocks dropped: the consumer is not keeping up", {{"dropped", dropped - reported}});
    reported = dropped;
  };
  // Kept on the heap because `sink` holds the object's address: moving the unique_ptr into the
  // callback leaves the CaptureState where it is. The overflow counter had to be fetched earlier,
  // since `sender` is moved from here.
  auto state = std::make_unique<CaptureState>(std::move(*pipeline), std::move(sender), config->format);
  auto stream = (*device)->build_input_stream(
      *config, [state = std::move(state)](const platform::InputData& data) { state->on_data(data); },
      [](std::string_view error) { log::error(app::log_targets::audio_stream, "audio input stream error", {{"e", error}}); });
  if (!stream) return std::unexpected("cannot build input stream: " + stream.error());
  if (auto played = (*stream)->play(); !played) return std::unexpected("cannot start input stream: " + played.error());

  // Reported only once play() has succeeded, so each earlier return leaves the opening to be
  // settled by report_failure().
  signals.report_open();
  signals.wait_for_stop(report_overflows);
  // Destroying the stream releases the device, and the callback with its sender, which closes the
  // queue. The drops are reported once more afterwards to include those since the last slice.
  stream->reset();
  report_overflows();
  log::info(app::log_targets::audio_stream, "audio capture stopped");
  return {};
}

void run_capture_thread(std::shared_ptr<platform::AudioHost> host, std::optional<std::string> wanted,
                        BlockSender sender, std::shared_ptr<CaptureSignals> signals) {
  pthread_setname_np(pthread_self(), kThreadName);
  // The sender is handed over entirely, so on a failure the queue is already closed when the error
  // is reported below.
  auto result = capture(*host, wanted, std::move(sender), *signals);
  if (result) return;
  log::error(app::log_targets::audio_stream, "audio capture thread terminated with error", {{"error", result.error()}});
  signals->report_failure(std::move(result.error()));
}

}  // namespace

Result<AudioStream> AudioStream::start(std::shared_ptr<platform::AudioHost> host,
                                       std::optional<std::string> device_name) {
  auto [sender, receiver] = make_block_queue();
  auto signals = std::make_shared<CaptureSignals>();
  try {
    // The thread shares ownership of the host and the signals, so both stay valid for as long as
    // it runs.
    std::thread thread(run_capture_thread, std::move(host), std::move(device_name), std::move(sender), signals);
    return AudioStream(std::move(signals), std::move(receiver), std::move(thread));
  } catch (const std::system_error& error) {
    return fail(ErrorKind::audio_device, fmt::format("failed to spawn audio thread: {}", error.what()));
  }
}

Result<AudioStream> AudioStream::open(std::shared_ptr<platform::AudioHost> host,
                                      std::optional<std::string> device_name) {
  auto stream = start(std::move(host), std::move(device_name));
  if (!stream) return stream;
  // On failure the local stream is destroyed on return, and its stop() joins the capture thread
  // before the caller sees the error.
  if (auto streaming = stream->wait_until_streaming(); !streaming) return std::unexpected(streaming.error());
  return stream;
}

Result<void> AudioStream::wait_until_streaming() {
  // The signals are gone after stop() and in a moved-from stream. Otherwise this waits without a
  // time limit for the thread's report.
  if (!signals_) return fail(ErrorKind::audio_device, "the audio capture was stopped");
  if (auto failure = signals_->wait_for_opening()) return fail(ErrorKind::audio_device, std::move(*failure));
  return {};
}

AudioStream::AudioStream(std::shared_ptr<CaptureSignals> signals, BlockReceiver receiver, std::thread thread)
    : signals_(std::move(signals)), receiver_(std::move(receiver)), thread_(std::move(thread)) {}

AudioStream::AudioStream(AudioStream&&) noexcept = default;

AudioStream& AudioStream::operator=(AudioStream&& other) noexcept {
  if (this != &other) {
    // The old capture must end first: assigning to a std::thread that is still joinable terminates
    // the program.
    stop();
    signals_ = std::move(other.signals_);
    receiver_ = std::move(other.receiver_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

AudioStream::~AudioStream() { stop(); }

// The exchange empties the member, so a second call returns nullopt; moving from the optional
// alone would leave it engaged.
std::optional<BlockReceiver> AudioStream::take_receiver() { return std::exchange(receiver_, std::nullopt); }

void AudioStream::request_stop() {
  if (signals_) signals_->send_stop();
}

void AudioStream::stop() {
  request_stop();
  // The stop is sent before the join, or the thread would wait on forever. A repeated call finds
  // nothing to join and does nothing.
  if (thread_.joinable()) thread_.join();
  signals_.reset();
}

}  // namespace ulo::services
