// Dictations recognised by whisper.cpp's own server (built from the pinned
// source), through both protocols it speaks, with the local model as the
// fall-back, and the privacy rules that keep audio on the machine.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "startup/command_wiring.hpp"
#include "dictation_fixture.hpp"
#include "raw_request_server.hpp"
#include "services/recognizer_key.hpp"
#include "services/server_recogniser.hpp"
#include "sessions/kept_dictation.hpp"
#include "temp_dir.hpp"
#include "test_model/whisper_test_model.hpp"
#include "ulo/privacy/audio_bytes.hpp"
#include "whisper_server.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPhrase = " Bonjour à tous.";
constexpr std::string_view kSaid = "Bonjour à tous.";

// The generated model that says the phrase for any audio, shared by the
// server and the local engine so both must give the same text.
const std::filesystem::path& phrase_model() {
  static TempDir dir("server-model");
  static const auto model = [] {
    test_model::Options options;
    options.phrase = std::string(kPhrase);
    auto path = dir / "phrase.bin";
    if (!test_model::write_model(path, options)) throw std::runtime_error("cannot write the phrase model");
    return path;
  }();
  return model;
}

std::vector<std::int16_t> tone(double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 16'000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(std::sin(static_cast<double>(i) / 16'000 * 2 * M_PI * 220) * 9'000);
  }
  return samples;
}

struct ProtocolCase {
  std::string name;
  RecognizerKind kind;
  std::string inference_path;  // the server's --inference-path
  std::string url_suffix;      // after the server's origin, in the setting
  bool local_only;             // loopback stays allowed in strict local mode
};

class ServerDictation : public DictationFixture, public testing::WithParamInterface<ProtocolCase> {
 protected:
  ServerDictation() {
    state().dictation.set_recogniser_source({});  // the one the settings choose
    privacy::take_pending_audio_bytes();
  }

  void use_server(const std::string& url, RecognizerKind kind, bool local_only = false) {
    state().settings.update([&](VoiceSettings& settings) {
      settings.recognizer = Recognizer::server;
      settings.recognizer_url = url;
      settings.recognizer_kind = kind;
      settings.recognizer_model = "whisper-1";
      settings.local_only = local_only;
    });
  }

  void load_local_model() {
    auto engine = app::WhisperEngine::load(phrase_model());
    ASSERT_TRUE(engine) << engine.error().message();
    state().recogniser.replace(std::move(*engine));
  }

  std::uint64_t audio_bytes_sent() {
    const auto stats = router.invoke("privacy_stats", nlohmann::json::object());
    return stats && *stats ? (**stats)["audioBytes"].get<std::uint64_t>() : 0;
  }

  nlohmann::ordered_json kept_status() {
    const auto status = router.invoke("kept_dictation_status", nlohmann::json::object());
    return status && *status ? **status : nlohmann::ordered_json();
  }

  app::CommandRouter router = app::build_command_table(state());
};

// A live segment cut at the pause, then the tail: two requests, two phrases.
TEST_P(ServerDictation, PastesTheServersTextWithoutALocalModel) {
  WhisperServer server(whisper_server_program, phrase_model(), GetParam().inference_path);
  use_server(server.url() + GetParam().url_suffix, GetParam().kind, GetParam().local_only);

  const auto result = dictate(speech(4.5) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result) << result.error().message();
  const auto twice = std::string(kSaid) + " " + std::string(kSaid);
  EXPECT_EQ(result->raw_text, twice);
  EXPECT_EQ(result->text, twice);
  EXPECT_EQ(input->pasted(), std::vector<std::string>{twice});
  EXPECT_EQ(events.count("app:notice"), 0u);
  // 16-bit samples of the trimmed audio, at least the spoken 6.5 s.
  EXPECT_GE(audio_bytes_sent(), 6.5 * 16'000 * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, ServerDictation,
    testing::Values(ProtocolCase{"WhisperCpp", RecognizerKind::whispercpp, "/inference", "", false},
                    ProtocolCase{"OpenAi", RecognizerKind::openai, "/v1/audio/transcriptions", "/v1", false},
                    ProtocolCase{"LoopbackUnderStrictLocalMode", RecognizerKind::whispercpp, "/inference", "", true}),
    [](const auto& info) { return info.param.name; });

class ServerFallback : public ServerDictation {};

TEST_F(ServerFallback, AKilledServerLeavesTheTextToTheLocalModelWithOneNotice) {
  load_local_model();
  WhisperServer server(whisper_server_program, phrase_model());
  use_server(server.url(), RecognizerKind::whispercpp);
  server.kill();

  const auto result = dictate(speech(4.5) + silence(1.0) + speech(2.0));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->text, std::string(kSaid) + " " + std::string(kSaid));
  const auto notices = events.payloads("app:notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["message"], "Serveur de reconnaissance injoignable : transcription locale");
}

TEST_F(ServerFallback, WithoutALocalModelTheDictationFailsInFrench) {
  WhisperServer server(whisper_server_program, phrase_model());
  use_server(server.url(), RecognizerKind::whispercpp);
  server.kill();

  const auto result = dictate(speech(2.0));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().detail().starts_with("Serveur de reconnaissance injoignable : ")) << result.error().detail();
  EXPECT_TRUE(input->pasted().empty());
}

TEST_F(ServerFallback, AFailedDictationKeepsItsAudioUntilARetrySucceeds) {
  {
    WhisperServer gone(whisper_server_program, phrase_model());
    use_server(gone.url(), RecognizerKind::whispercpp);
  }
  ASSERT_FALSE(dictate(speech(2.0)));
  EXPECT_EQ(kept_status(), (nlohmann::ordered_json{{"kept", true}, {"durationMs", 2000}}));
  EXPECT_EQ(history_rows(), 0);
  const auto still_gone = router.invoke("retry_dictation", nlohmann::json::object());
  ASSERT_TRUE(still_gone && !*still_gone);
  EXPECT_TRUE(std::filesystem::exists(app::kept_dictation_file(state().paths)));

  WhisperServer back(whisper_server_program, phrase_model());
  use_server(back.url(), RecognizerKind::whispercpp);
  const auto retried = router.invoke("retry_dictation", nlohmann::json::object());
  ASSERT_TRUE(retried && *retried) << (retried && !*retried ? retried->error().message() : "rejected");
  EXPECT_EQ((**retried)["text"], kSaid);
  EXPECT_EQ((**retried)["durationMs"], 2000);
  EXPECT_EQ(input->pasted(), std::vector<std::string>{std::string(kSaid)});
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(kept_status(), (nlohmann::ordered_json{{"kept", false}, {"durationMs", 0}}));

  const auto nothing = router.invoke("retry_dictation", nlohmann::json::object());
  ASSERT_TRUE(nothing && !*nothing);
  EXPECT_EQ(nothing->error().detail(), "Aucune dictée à réessayer");
  EXPECT_EQ(nothing->error().refusal(), Refusal::nothing_to_retry);
}

TEST_F(ServerFallback, TheTestButtonReportsTheRoundTripAndHowFarTheAudioGoes) {
  WhisperServer server(whisper_server_program, phrase_model(), "/v1/audio/transcriptions");
  const auto tested = router.invoke(
      "recognizer_test", {{"url", server.url() + "/v1"}, {"kind", "openai"}, {"model", "whisper-1"}});
  ASSERT_TRUE(tested && *tested) << (tested && !*tested ? tested->error().message() : "rejected");
  EXPECT_EQ((**tested)["text"], kSaid);
  EXPECT_GT((**tested)["roundTripMs"].get<int>(), 0);
  EXPECT_EQ((**tested)["reach"], "loopback");
  EXPECT_EQ((**tested)["cleartext"], false);

  const auto refused = router.invoke("recognizer_test", {{"url", "http://203.0.113.7"}});
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().detail(), "Serveur de reconnaissance refusé : insecure_url");
  EXPECT_EQ(refused->error().to_json()["args"]["refusal"], "insecure_url");

  ASSERT_TRUE(router.invoke("recognizer_set_key", {{"key", " sk-serveur "}}));
  EXPECT_EQ(app::read_recognizer_key(state().platform.secrets.get()), "sk-serveur");
  const auto status = router.invoke("recognizer_key_status", nlohmann::json::object());
  EXPECT_EQ(**status, (nlohmann::ordered_json{{"configured", true}, {"fromKeychain", true}}));
  ASSERT_TRUE(router.invoke("recognizer_clear_key", nlohmann::json::object()));
  EXPECT_EQ(app::read_recognizer_key(state().platform.secrets.get()), std::nullopt);
}

TEST_F(ServerFallback, StrictLocalModeRefusesAServerBeyondThisMachine) {
  use_server("http://192.168.1.20:8080", RecognizerKind::whispercpp, true);
  const auto refused = state().dictation.start();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail(), "Serveur de reconnaissance refusé : refused_by_privacy");

  // With a local model the dictation stays on this machine.
  load_local_model();
  const auto result = dictate(speech(2.0));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->text, kSaid);
  EXPECT_EQ(audio_bytes_sent(), 0u);
}

TEST(ServerRecogniser, SendsNothingForNearSilenceAndReportsTheRoundTrip) {
  WhisperServer server(whisper_server_program, phrase_model());
  const app::ServerRecogniser recogniser({server.url(), RecognizerKind::whispercpp, "", std::nullopt});

  app::ServerTrace trace;
  auto silent = recogniser.transcribe({std::vector<std::int16_t>(32'000, 0), {}, "fr-FR", true}, &trace);
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->text, "");
  EXPECT_FALSE(trace.sent);

  auto spoken = recogniser.transcribe({tone(2.0), {"Figma"}, "fr-FR", true}, &trace);
  ASSERT_TRUE(spoken) << spoken.error().message();
  EXPECT_EQ(*spoken, (app::Transcript{std::string(kSaid), "fr"}));
  EXPECT_TRUE(trace.sent);
  EXPECT_EQ(trace.url, server.url() + "/inference");
  EXPECT_GT(trace.round_trip.count(), 0);
}

TEST(ServerRecogniser, AStalledServerFailsWithinTheAnswerTimeOut) {
  WhisperServer server(whisper_server_program, phrase_model());
  server.stall();
  app::ServerTimeouts timeouts;
  timeouts.answer_base = 300ms;
  timeouts.per_audio_second = 100ms;
  const app::ServerRecogniser recogniser({server.url(), RecognizerKind::whispercpp, "", std::nullopt, timeouts});

  const auto started = std::chrono::steady_clock::now();
  const auto stalled = recogniser.transcribe({tone(2.0), {}, "fr", true});
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(stalled);
  EXPECT_TRUE(stalled.error().detail().starts_with("Serveur de reconnaissance injoignable : "));
  EXPECT_GE(waited, 500ms);
  EXPECT_LT(waited, 5s);
}

// The key goes only where one exists; the form names its parts as both
// protocols expect. (A raw loopback listener: the header lines as sent.)
TEST(ServerRecogniser, SendsTheKeyAsABearerTokenOnlyWhenThereIsOne) {
  for (const auto& key : {std::optional<std::string>("sk-test"), std::optional<std::string>()}) {
    RawRequestServer listener;
    const app::ServerRecogniser recogniser({listener.base_url() + "/v1", RecognizerKind::openai, "whisper-1", key});
    (void)recogniser.transcribe({tone(1.0), {}, "fr", true});
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "POST /v1/audio/transcriptions HTTP/1.1");
    EXPECT_EQ(requests[0].header("Authorization"), key ? std::optional<std::string>("Bearer " + *key) : std::nullopt);
    EXPECT_TRUE(requests[0].header("Content-Type")->starts_with("multipart/form-data; boundary=ulo-voice-"));
    for (const auto* part : {"name=\"file\"; filename=\"audio.wav\"", "name=\"model\"\r\n\r\nwhisper-1\r\n",
                             "name=\"language\"\r\n\r\nfr\r\n", "name=\"response_format\"\r\n\r\njson\r\n"}) {
      EXPECT_NE(requests[0].body.find(part), std::string::npos) << part;
    }
  }
}

}  // namespace
}  // namespace ulo::testing_support
