/*
 * Plays encoded samples from a virtual audio host into AudioStream and checks the blocks, errors
 * and log lines that come out. A test builds its devices, starts a stream, takes the receiver,
 * reads blocks and stops; meanwhile the capture thread fills the queue and closes it when it ends.
 * A stream begun with start() shows a device failure through the log and an empty closed queue,
 * while open() returns it to the caller. Log lines are read from captured stdout, so the fixture
 * installs the logger first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "audio_signals.hpp"
#include "services/audio_stream.hpp"
#include "ulo/log.hpp"
#include "file_audio_host.hpp"

namespace ulo::services {
namespace {

using platform::FileAudioHost;
using platform::SampleFormat;
using platform::VirtualInput;

// The sine is written in the device's own rate, channel count and sample format, so the stream has
// to undo all three to recover it.
VirtualInput tone_device(std::string name, std::uint32_t rate, std::uint16_t channels, SampleFormat format,
                         double frequency = 1'000.0, double seconds = 1.0) {
  VirtualInput device;
  device.name = std::move(name);
  device.config = {channels, rate, format};
  const auto frames = static_cast<std::size_t>(rate * seconds);
  device.bytes = platform::encode_samples(test::sine(frequency, rate, frames, 0.5, channels), format);
  return device;
}

// `default_device` is an index into `devices`; nullopt means that the host has no default.
// `list_error` makes listing the devices fail with that text.
std::shared_ptr<FileAudioHost> host_of(std::vector<VirtualInput> devices,
                                       std::optional<std::size_t> default_device = 0,
                                       std::optional<std::string> list_error = std::nullopt) {
  return std::make_shared<FileAudioHost>(std::move(devices), default_device, std::move(list_error));
}

// Receives until `expected` blocks came or nothing arrives for a while.
std::vector<audio::AudioBlock> receive_blocks(BlockReceiver& receiver, std::size_t expected) {
  std::vector<audio::AudioBlock> blocks;
  // wait_for() also returns true once the queue is closed, which is why an empty try_receive()
  // after it means the end. The 2 s limit keeps a stalled capture from hanging the test.
  while (blocks.size() < expected && receiver.wait_for(std::chrono::milliseconds(2'000))) {
    auto block = receiver.try_receive();
    if (!block) break;  // closed
    blocks.push_back(std::move(*block));
  }
  return blocks;
}

std::vector<std::int16_t> joined(const std::vector<audio::AudioBlock>& blocks) {
  std::vector<std::int16_t> all;
  for (const auto& block : blocks) all.insert(all.end(), block.begin(), block.end());
  return all;
}

class AudioStreamTest : public testing::Test {
 protected:
  // The derived suites inherit this, so the logger may be installed several times in one process,
  // and each install must succeed.
  static void SetUpTestSuite() { ASSERT_TRUE(log::install({"info", false}).has_value()); }
};

struct Format {
  std::uint32_t rate;
  std::uint16_t channels;
  SampleFormat format;
};

class AudioStreamFormats : public AudioStreamTest, public testing::WithParamInterface<Format> {};

// One second of a 1 kHz tone in each accepted sample format becomes ten
// blocks of 16 kHz audio holding the tone; after stop the queue closes.
TEST_P(AudioStreamFormats, DeliversTenBlocksOfTheTone) {
  const auto& f = GetParam();
  auto stream = AudioStream::start(host_of({tone_device("mic", f.rate, f.channels, f.format)}), std::nullopt);
  ASSERT_TRUE(stream.has_value()) << stream.error().message();
  // The receiver is handed out once per stream; a second take gives nullopt.
  auto receiver = *stream->take_receiver();
  auto blocks = receive_blocks(receiver, 10);
  stream->stop();
  while (auto rest = receiver.try_receive()) blocks.push_back(std::move(*rest));
  EXPECT_TRUE(receiver.finished());
  // Nine is accepted because blocks are sent full: if rate conversion yields slightly fewer than
  // 16,000 samples, the tenth does not fill.
  ASSERT_GE(blocks.size(), 9u);
  ASSERT_LE(blocks.size(), 10u);
  for (const auto& block : blocks) ASSERT_EQ(block.size(), audio::kBlockSamples);
  // The pitch reveals a wrong reading of the bytes: 48 kHz stereo taken for mono, for example,
  // would turn the 1 kHz tone into 500 Hz.
  EXPECT_GT(test::energy_share_near(joined(blocks), 16'000.0, 1'000.0), 0.99);
}

// The rates cover a whole-number reduction (48,000 to 16,000), two uneven ratios and no conversion
// at all; the layouts go from one to three channels.
INSTANTIATE_TEST_SUITE_P(Devices, AudioStreamFormats,
                         testing::Values(Format{48'000, 2, SampleFormat::F32}, Format{44'100, 1, SampleFormat::I16},
                                         Format{16'000, 2, SampleFormat::U16}, Format{22'050, 3, SampleFormat::F32}));

struct Failure {
  const char* name;
  // A factory rather than a host, since two tests run each case and each needs a fresh one.
  std::function<std::shared_ptr<FileAudioHost>()> host;
  // nullopt asks for the host's default device.
  std::optional<std::string> device_name;
  // The exact device error, both as logged after start() and as returned by open().
  std::string error;
};

class AudioStreamFailures : public AudioStreamTest, public testing::WithParamInterface<Failure> {};

// Every failure after the start is logged and leaves the consumer an empty,
// closed queue; stopping such a stream returns at once.
TEST_P(AudioStreamFailures, LogTheErrorAndCloseTheQueueEmpty) {
  const auto& f = GetParam();
  // Capturing begins before start(), because the capture thread may log its failure at once.
  testing::internal::CaptureStdout();
  auto stream = AudioStream::start(f.host(), f.device_name);
  // start() succeeds even for a broken device: the failure happens later, on the capture thread.
  ASSERT_TRUE(stream.has_value());
  auto receiver = *stream->take_receiver();
  // receive() blocks until a block or the close arrives, so an empty result shows that the queue
  // was closed.
  EXPECT_FALSE(receiver.receive().has_value());
  stream->stop();
  const auto logged = testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("error ulo_voice::services::audio_stream: audio capture thread terminated with error error=\"" +
                        f.error + "\""),
            std::string::npos)
      << logged;
  // The line for a normal end must be absent, so that the log tells a failed capture from a
  // stopped one.
  EXPECT_EQ(logged.find("audio capture stopped"), std::string::npos);
}

// open() waits for the device and hands the same failure to the caller.
TEST_P(AudioStreamFailures, OpenFailsWithTheDeviceError) {
  const auto& f = GetParam();
  testing::internal::CaptureStdout();
  const auto stream = AudioStream::open(f.host(), f.device_name);
  // Ends the capture and discards the text; the returned error is what this test is about.
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error(), AppError(ErrorKind::audio_device, f.error));
}

// Starts from a device that works, so the one changed field is the cause of the failure.
VirtualInput failing(std::function<void(VirtualInput&)> change) {
  auto device = tone_device("Mic", 48'000, 2, SampleFormat::F32);
  change(device);
  return device;
}

// The rows follow the steps of opening a device: choosing it, reading its config, checking
// channels, rate and format, building the stream and starting it.
INSTANTIATE_TEST_SUITE_P(
    Paths, AudioStreamFailures,
    testing::Values(
        Failure{"no_default_device", [] { return host_of({tone_device("Mic", 48'000, 1, SampleFormat::F32)}, std::nullopt); },
                std::nullopt, "no default input device"},
        Failure{"name_differs_in_case", [] { return host_of({tone_device("Mic", 48'000, 1, SampleFormat::F32)}); },
                "mic", "input device `mic` not found"},
        Failure{"device_list_fails", [] { return host_of({}, std::nullopt, "bus gone"); }, "Mic",
                "cannot list input devices: bus gone"},
        Failure{"config_unreadable", [] { return host_of({failing([](auto& d) { d.config_error = "busy"; })}); },
                std::nullopt, "cannot read default input config: busy"},
        Failure{"zero_channels", [] { return host_of({failing([](auto& d) { d.config.channels = 0; })}); },
                std::nullopt, "device reports zero channels"},
        Failure{"zero_rate", [] { return host_of({failing([](auto& d) { d.config.sample_rate = 0; })}); },
                std::nullopt, "device reports zero sample rate"},
        Failure{"format_i24", [] { return host_of({failing([](auto& d) { d.config.format = SampleFormat::I24; })}); },
                std::nullopt, "unsupported sample format: I24"},
        Failure{"format_dsd", [] { return host_of({failing([](auto& d) { d.config.format = SampleFormat::DsdU16; })}); },
                std::nullopt, "unsupported sample format: DsdU16"},
        Failure{"format_f64", [] { return host_of({failing([](auto& d) { d.config.format = SampleFormat::F64; })}); },
                std::nullopt, "unsupported sample format: F64"},
        Failure{"build_fails", [] { return host_of({failing([](auto& d) { d.build_error = "device busy"; })}); },
                std::nullopt, "cannot build input stream: device busy"},
        Failure{"play_fails", [] { return host_of({failing([](auto& d) { d.play_error = "xrun"; })}); }, "Mic",
                "cannot start input stream: xrun"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamTest, PicksTheNamedDeviceSkippingUnreadableNames) {
  // Two devices are called "Studio", but the first fails when its name is read. The tones of 300,
  // 500 and 2,000 Hz tell which device was really opened.
  auto unreadable = tone_device("Studio", 16'000, 1, SampleFormat::F32, 300.0);
  unreadable.name_error = "no name";
  auto host = host_of({std::move(unreadable), tone_device("Desk", 16'000, 1, SampleFormat::F32, 500.0),
                       tone_device("Studio", 48'000, 2, SampleFormat::F32, 2'000.0)});
  testing::internal::CaptureStdout();
  auto stream = AudioStream::start(host, "Studio");
  auto receiver = *stream->take_receiver();
  // Asks for nine blocks, since conversion from 48 kHz may leave the tenth unfilled.
  const auto blocks = receive_blocks(receiver, 9);
  stream->stop();
  const auto logged = testing::internal::GetCapturedStdout();
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_GT(test::energy_share_near(joined(blocks), 16'000.0, 2'000.0), 0.99);
  EXPECT_NE(logged.find("info ulo_voice::services::audio_stream: starting audio capture device=\"Studio\" "
                        "sample_rate=48000 channels=2 sample_format=\"F32\""),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("info ulo_voice::services::audio_stream: audio capture stopped"), std::string::npos);
}

TEST_F(AudioStreamTest, StreamErrorsAreLoggedAndCaptureGoesOn) {
  auto device = tone_device("Mic", 16'000, 1, SampleFormat::I16);
  device.stream_errors = {"buffer overrun"};
  testing::internal::CaptureStdout();
  auto stream = AudioStream::start(host_of({std::move(device)}), std::nullopt);
  auto receiver = *stream->take_receiver();
  const auto blocks = receive_blocks(receiver, 10);
  stream->stop();
  const auto logged = testing::internal::GetCapturedStdout();
  // Exactly ten: the device already runs at 16 kHz, so no samples are lost to conversion. The
  // reported error must not cost a block either.
  EXPECT_EQ(blocks.size(), 10u);
  EXPECT_NE(logged.find("error ulo_voice::services::audio_stream: audio input stream error e=\"buffer overrun\""),
            std::string::npos)
      << logged;
}

// A real-time device: stopping mid-way keeps the blocks already sent and
// closes the queue; the capture ran on a thread named "ulo-voice-audio".
TEST_F(AudioStreamTest, StopDuringCaptureKeepsSentBlocks) {
  // Five seconds of audio would make 50 blocks. Delivered in real time, it is still running when
  // the test stops it.
  auto device = tone_device("Mic", 48'000, 2, SampleFormat::F32, 440.0, 5.0);
  device.real_time = true;
  auto stream = AudioStream::start(host_of({std::move(device)}), std::nullopt);
  auto receiver = *stream->take_receiver();
  // Waits for the first block, so the capture thread is surely up before the thread names are
  // read.
  ASSERT_TRUE(receiver.wait_for(std::chrono::milliseconds(2'000)));

  bool named_thread = false;
  // Linux lists a process's threads here, one directory each. Its thread names hold at most 15
  // characters, which "ulo-voice-audio" fills exactly.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    named_thread = named_thread || name == "ulo-voice-audio";
  }
  EXPECT_TRUE(named_thread);

  stream->stop();
  std::size_t received = 0;
  while (receiver.receive()) ++received;
  EXPECT_GE(received, 1u);
  // All 50 blocks would mean that stop() had waited for the device to run out.
  EXPECT_LT(received, 50u);
  EXPECT_TRUE(receiver.finished());
}

// A consumer blocked on receive() is released by a stop requested from
// another thread: the capture ends and the queue closes after its blocks.
TEST_F(AudioStreamTest, RequestedStopEndsABlockedReceive) {
  auto device = tone_device("Mic", 16'000, 1, SampleFormat::F32, 440.0, 60.0);
  device.real_time = true;
  auto stream = AudioStream::open(host_of({std::move(device)}), std::nullopt);
  ASSERT_TRUE(stream.has_value()) << stream.error().message();
  auto receiver = *stream->take_receiver();
  ASSERT_TRUE(receiver.receive().has_value());
  // request_stop() comes from a second thread because this one is about to block in receive();
  // without the stop, the loop below would go on for the full minute.
  std::thread stopper([&] { stream->request_stop(); });
  // Counts the block already taken above.
  std::size_t received = 1;
  while (receiver.receive()) ++received;
  stopper.join();
  EXPECT_LT(received, 600u);  // far from the whole minute of audio
  EXPECT_TRUE(receiver.finished());
  // Called after the join, so the other thread is no longer using the stream.
  stream->stop();
}

TEST_F(AudioStreamTest, DroppedReceiverAndUnstoppedStreamAreHarmless) {
  auto stream = AudioStream::start(host_of({tone_device("Mic", 44'100, 2, SampleFormat::F32)}), std::nullopt);
  ASSERT_TRUE(stream.has_value());
  // Destroys the receiver at once while the capture may still be sending; the thread must cope
  // with a consumer that is gone.
  stream->take_receiver().reset();
  // Dropping the first receiver does not make another available.
  EXPECT_FALSE(stream->take_receiver().has_value());
  // Destroying the handle stops the capture and joins the thread.
}

}  // namespace
}  // namespace ulo::services
