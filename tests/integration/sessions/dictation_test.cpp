#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "dictation_fixture.hpp"
#include "loopback_model_server.hpp"
#include "services/cleanup.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;
using Reply = ScriptedRecogniser::Reply;

constexpr std::size_t second = 16'000;

using DictationTest = DictationFixture;

// A short dictation: no segment, one final pass, the text pasted into the
// application of the start, announced, stored, and the overlay's road.
TEST_F(DictationTest, ShortDictationGoesWholeThroughTheFinalPass) {
  const auto result = dictate(speech(3.0));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(recogniser->requested_lengths(), std::vector<std::size_t>{3 * second});
  EXPECT_EQ(result->text, "bonjour");
  EXPECT_EQ(result->raw_text, "bonjour");
  EXPECT_EQ(result->duration_ms, 3'000);
  EXPECT_EQ(result->language, "fr-FR");
  EXPECT_EQ(result->app_context, "com.apple.mail");
  EXPECT_EQ(input->pasted(), std::vector<std::string>{"bonjour"});
  EXPECT_EQ(history_rows(), 1);
  const auto finals = events.payloads("transcription:final");
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0]["text"], "bonjour");
  EXPECT_EQ(finals[0]["durationMs"], 3'000);
  EXPECT_EQ(events.count("audio:volume"), 30u);
  ASSERT_TRUE(events.wait_for_state("idle"));
  EXPECT_EQ(events.states(), (std::vector<std::string>{"listening", "processing", "done", "idle"}));
}

// 5 s of speech, a pause, 2 s more: the first part is a segment recognised
// while recording, only the rest goes through the final pass.
TEST_F(DictationTest, SegmentTextPrecedesTheTailEvenWhenStillRunningAtStop) {
  recogniser->push({std::string("alpha"), 400ms});
  recogniser->push({std::string("bravo")});
  const auto result = dictate(speech(5.0) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  const std::size_t cut = 57 * 1'600;  // 50 blocks of speech and 7 quiet ones
  EXPECT_EQ(recogniser->requested_lengths(), (std::vector<std::size_t>{cut, 8 * second - cut}));
  EXPECT_EQ(result->raw_text, "alpha bravo");
  const auto partials = events.payloads("transcription:partial");
  ASSERT_FALSE(partials.empty());
  EXPECT_EQ(partials.front()["text"], "alpha");
  EXPECT_EQ(partials.back()["text"], "alpha bravo");
}

TEST_F(DictationTest, FailedSegmentIsRecognisedAgainInTheFinalPass) {
  recogniser->push({AppError(ErrorKind::transcription, "decode failed")});
  recogniser->push({std::string("tout le texte")});
  const auto result = dictate(speech(5.0) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(recogniser->requested_lengths(), (std::vector<std::size_t>{57 * 1'600, 8 * second}));
  EXPECT_EQ(result->raw_text, "tout le texte");
}

// Two segments at once: the second, quicker, still commits after the first;
// when the first fails, the second's samples go to the final pass with it.
TEST_F(DictationTest, SideBySideSegmentsCommitInRecordingOrder) {
  recogniser->set_parallel_segments(2);
  const auto audio = speech(5.0) + silence(1.0) + speech(5.0) + silence(1.0) + speech(2.0);
  const std::size_t first = 57 * 1'600;
  const std::size_t middle = 117 * 1'600 - first;  // from the first cut to the second pause
  recogniser->push({std::string("alpha"), 300ms});
  recogniser->push({std::string("bravo")});
  recogniser->push({std::string("charlie")});
  auto ordered = dictate(audio);
  ASSERT_TRUE(ordered.has_value()) << ordered.error().message();
  EXPECT_EQ(ordered->raw_text, "alpha bravo charlie");
  EXPECT_EQ(recogniser->requested_lengths(), (std::vector<std::size_t>{first, middle, 14 * second - first - middle}));

  recogniser->push({AppError(ErrorKind::transcription, "decode failed"), 300ms});
  recogniser->push({std::string("bravo")});
  recogniser->push({std::string("tout le texte")});
  auto redone = dictate(audio);
  ASSERT_TRUE(redone.has_value()) << redone.error().message();
  EXPECT_EQ(redone->raw_text, "tout le texte");
  const auto lengths = recogniser->requested_lengths();
  EXPECT_EQ(lengths.back(), 14 * second);
}

TEST_F(DictationTest, FinalPassFailureKeepsCommittedSegmentsOrFailsWithoutThem) {
  recogniser->push({std::string("alpha")});
  recogniser->push({AppError(ErrorKind::transcription, "decode failed")});
  auto kept = dictate(speech(5.0) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->raw_text, "alpha");

  recogniser->push({AppError(ErrorKind::transcription, "decode failed")});
  auto failed = dictate(speech(2.0));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().detail(), "decode failed");
  EXPECT_EQ(events.payloads("app:error").back()["code"], "transcription");
  EXPECT_EQ(events.states().back(), "error");
  EXPECT_EQ(history_rows(), 1);
}

// The recording ends by itself at 300 s and the dictation still completes.
TEST_F(DictationTest, SafetyCapEndsTheRecordingAndKeepsItsText) {
  play(speech(301.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  // A generous bound: the audio plays faster than real time, and a loaded machine is slow.
  for (int wait = 0; wait < 2400 && state().dictation.is_recording(); ++wait) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(state().dictation.is_recording());
  EXPECT_EQ(input->pasted().size(), 1u);
  const auto result = state().dictation.stop();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->duration_ms, 300'000);
  EXPECT_FALSE(result->text.empty());
  EXPECT_EQ(history_rows(), 1);
}

TEST_F(DictationTest, CancelDuringProcessingInsertsAndStoresNothing) {
  recogniser->push({std::string("texte"), 500ms});
  play(speech(2.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  wait_for_blocks();
  auto stopped = std::async(std::launch::async, [&] { return state().dictation.stop(); });
  ASSERT_TRUE(events.wait_for_state("processing"));
  state().dictation.cancel();
  const auto result = stopped.get();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text, "");
  EXPECT_EQ(result->raw_text, "");
  EXPECT_TRUE(input->pasted().empty());
  EXPECT_EQ(history_rows(), 0);
  EXPECT_EQ(events.count("transcription:final"), 0u);
  EXPECT_EQ(state().overlay.state(), "idle");
}

TEST_F(DictationTest, StartAndStopRefuseWhatTheSlotDoesNotAllow) {
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  const auto second_start = state().dictation.start();
  ASSERT_FALSE(second_start.has_value());
  EXPECT_EQ(second_start.error().message(), "transcription error: a recording session is already in progress");
  EXPECT_TRUE(state().dictation.is_recording());
  wait_for_blocks();
  ASSERT_TRUE(state().dictation.stop().has_value());
  const auto second_stop = state().dictation.stop();
  ASSERT_FALSE(second_stop.has_value());
  EXPECT_EQ(second_stop.error().detail(), "no recording session in progress");
}

TEST_F(DictationTest, NoRecogniserFailsTheStartAndShowsTheError) {
  recogniser = nullptr;
  play(speech(1.0));
  const auto started = state().dictation.start();
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().detail(), "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.");
  EXPECT_EQ(started.error().refusal(), Refusal::model_not_loaded);
  EXPECT_EQ(events.payloads("app:error").at(0)["code"], "transcription");
  EXPECT_EQ(events.states(), (std::vector<std::string>{"listening", "error"}));
  EXPECT_FALSE(state().dictation.is_recording());
  EXPECT_FALSE(state().dictation.stop().has_value());
}

struct OpenFailure {
  const char* name;
  std::function<void(platform::VirtualInput&)> break_device;
  bool has_default = true;
  std::string detail;
};

class MicrophoneOpenFailure : public DictationFixture, public testing::WithParamInterface<OpenFailure> {};

// A microphone that cannot be opened is the dictation's audio error: shown at
// once, nothing left recording, the error again at stop, nothing stored.
TEST_P(MicrophoneOpenFailure, EndsTheDictationWithTheAudioError) {
  const auto& failure = GetParam();
  platform::VirtualInput device;
  device.name = "micro";
  device.config = {1, 16'000, platform::SampleFormat::F32};
  device.bytes = platform::encode_samples(speech(1.0), platform::SampleFormat::F32);
  failure.break_device(device);
  state().platform.audio = std::make_shared<platform::FileAudioHost>(
      std::vector<platform::VirtualInput>{device}, failure.has_default ? std::optional<std::size_t>(0) : std::nullopt);

  ASSERT_TRUE(state().dictation.start().has_value());
  ASSERT_TRUE(events.wait_for_state("error"));
  const auto shown = events.payloads("app:error");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["code"], "audio");
  EXPECT_EQ(shown[0]["message"], "audio device error: " + failure.detail);
  for (int wait = 0; wait < 250 && state().dictation.is_recording(); ++wait) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(state().dictation.is_recording());
  EXPECT_EQ(events.count("audio:volume"), 0u);

  const auto stopped = state().dictation.stop();
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), AppError(ErrorKind::audio_device, failure.detail));
  EXPECT_EQ(events.states(), (std::vector<std::string>{"listening", "error", "processing", "error"}));
  EXPECT_EQ(history_rows(), 0);
  EXPECT_EQ(events.count("transcription:final"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, MicrophoneOpenFailure,
    testing::Values(
        OpenFailure{"no_default_device", [](auto&) {}, false, "no default input device"},
        OpenFailure{"config_unreadable", [](auto& d) { d.config_error = "busy"; }, true,
                    "cannot read default input config: busy"},
        OpenFailure{"unsupported_format", [](auto& d) { d.config.format = platform::SampleFormat::I24; }, true,
                    "unsupported sample format: I24"},
        OpenFailure{"build_fails", [](auto& d) { d.build_error = "device unplugged"; }, true,
                    "cannot build input stream: device unplugged"},
        OpenFailure{"play_fails", [](auto& d) { d.play_error = "xrun"; }, true, "cannot start input stream: xrun"}),
    [](const auto& info) { return std::string(info.param.name); });

// A capture that cannot open the device ends the worker at once; the next
// start finishes that dictation in the background and records anew.
TEST_F(DictationTest, StartAfterACompletedWorkerReapsIt) {
  platform::VirtualInput broken;
  broken.name = "micro";
  broken.config = {1, 16'000, platform::SampleFormat::F32};
  broken.build_error = "device unplugged";
  state().platform.audio =
      std::make_shared<platform::FileAudioHost>(std::vector<platform::VirtualInput>{broken}, 0);
  ASSERT_TRUE(state().dictation.start().has_value());
  for (int wait = 0; wait < 100 && state().dictation.is_recording(); ++wait) std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(state().dictation.is_recording());

  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  EXPECT_TRUE(state().dictation.is_recording());
  wait_for_blocks();
  const auto result = state().dictation.stop();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text, "bonjour");
}

TEST_F(DictationTest, OwnFocusSkipsInsertionButKeepsTheDictation) {
  input->own_focus = true;
  const auto result = dictate(speech(1.0));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(input->pasted().empty());
  const auto errors = events.payloads("app:error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["code"], "keyboard");
  EXPECT_EQ(errors[0]["message"], "Aurelo a le focus, insertion ignorée.");
  EXPECT_EQ(errors[0]["reason"], "own_focus_insert_skipped");
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(events.count("transcription:final"), 1u);
}

TEST_F(DictationTest, FailedInsertionIsReportedAndTheEntryStillStored) {
  input->paste_error = platform::InputError{platform::InputErrorKind::keyboard, "no clipboard"};
  input->type_error = platform::InputError{platform::InputErrorKind::keyboard, "no keyboard"};
  const auto result = dictate(speech(1.0));
  ASSERT_TRUE(result.has_value());
  const auto errors = events.payloads("app:error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["message"], "keyboard simulation error: typing failed: no keyboard");
  EXPECT_EQ(history_rows(), 1);
}

TEST_F(DictationTest, SettingsChangedDuringADictationDoNotReachIt) {
  play(speech(1.0));
  ASSERT_TRUE(state().dictation.start().has_value());
  state().settings.update([](VoiceSettings& settings) { settings.language = "en-US"; });
  wait_for_blocks();
  const auto result = state().dictation.stop();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->language, "fr-FR");
}

// With cleanup on, a model that answers nothing for every piece leaves
// nothing to insert, but the dictation is stored for its raw text.
class CleanupDictationTest : public DictationFixture {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    server->reset();
    ::setenv("ULO_ANTHROPIC_BASE_URL", server->base_url().c_str(), 1);
    ASSERT_TRUE(state().platform.secrets->store(cleanup::kKeyService, cleanup::kKeyAccount, "sk-ant-test-key"));
    state().settings.update([](VoiceSettings& settings) { settings.cleanup_enabled = true; });
  }
  void TearDown() override {
    server->release();
    ::unsetenv("ULO_ANTHROPIC_BASE_URL");
  }
  static inline std::unique_ptr<LoopbackModelServer> server;
};

TEST_F(CleanupDictationTest, EmptyAnswersInsertNothingButStoreTheEntry) {
  server->stream(events::answer({}));
  recogniser->push({std::string("alpha")});
  recogniser->push({std::string("bravo")});
  const auto result = dictate(speech(5.0) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->text, "");
  EXPECT_EQ(result->raw_text, "alpha bravo");
  EXPECT_TRUE(input->pasted().empty());
  EXPECT_EQ(events.count("transcription:final"), 0u);
  EXPECT_EQ(history_rows(), 1);
}

TEST_F(CleanupDictationTest, PiecesAreCleanedInOrderAndJoined) {
  server->answer_with([](const httplib::Request& request, httplib::Response& response) {
    const bool first = request.body.find("alpha") != std::string::npos;
    const auto chunks = events::answer({first ? "Alpha." : "Bravo."});
    std::string body;
    for (const auto& chunk : chunks) body += chunk;
    response.set_content(body, "text/event-stream");
  });
  recogniser->push({std::string("alpha")});
  recogniser->push({std::string("bravo")});
  const auto result = dictate(speech(5.0) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->text, "Alpha. Bravo.");
  EXPECT_EQ(input->pasted(), std::vector<std::string>{"Alpha. Bravo."});
}

}  // namespace
}  // namespace ulo::testing_support
