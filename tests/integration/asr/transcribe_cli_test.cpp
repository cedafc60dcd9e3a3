/*
 * Runs the transcribe command inside the test process, with string streams for its two outputs,
 * and checks exit code, text and messages. Recognised text goes to the output stream; the error
 * stream carries either a message or, when explaining is switched on, one JSON document. The tests
 * expect exit 0 for success, 2 for input or settings that are refused and 1 for a server that
 * cannot be reached. Audio files are written to a temporary directory for each test, and
 * recognition goes through a local model file or a whisper.cpp server.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/transcribe_command.hpp"
#include "ulo/json_text.hpp"
#include "wav_file.hpp"
#include "whisper_server.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

struct Run {
  int exit_code;
  std::string out;
  std::string err;
};

Run transcribe(const TranscribeOptions& options) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = run_transcribe(options, out, err);
  return {code, out.str(), err.str()};
}

class TranscribeCli : public testing::Test {
 protected:
  test::TempDir dir_{"cli"};
};

TEST_F(TranscribeCli, RecognisesAStereoFileAtAnyRateAndExplains) {
  // Two channels at 44.1 kHz make the command both mix down and resample, since the sample
  // positions checked below count at 16 kHz.
  test::write_wav(dir_ / "speech.wav", 44'100, 2, test::tone_in_silence(44'100, 2, 1.0));
  TranscribeOptions options{dir_ / "speech.wav", test::tiny_model(), "fr-FR", {"Figma"}, false, true};
  const auto run = transcribe(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with('\n'));

  // Parses the whole error stream, so a stray log line next to the explanation would fail the
  // test.
  const auto explained = parse_json(run.err);
  ASSERT_TRUE(explained) << run.err;
  EXPECT_EQ((*explained)["audioCtx"], 512);
  EXPECT_EQ((*explained)["language"], "fr");
  // The prompt depends on the flag after the terms: false gives this lower-case form without a
  // full stop, true gives the sentence seen in the server test.
  EXPECT_EQ((*explained)["prompt"], "notes de dictée mentionnant Figma");
  EXPECT_EQ((*explained)["decoded"], true);
  EXPECT_GT((*explained)["threads"].get<int>(), 0);
  // The tone starts after 1 s (16,000 samples once resampled); 250 ms of margin is kept.
  EXPECT_NEAR((*explained)["keptSamples"]["start"].get<double>(), 12'000, 400);
  // The margin of 250 ms is 4,000 samples, so a start at 16,000 gives 12,000, and 36,000 stands
  // for a tone that ends at 32,000, after 2 s. The tolerance of 400 samples is 25 ms.
  EXPECT_NEAR((*explained)["keptSamples"]["end"].get<double>(), 36'000, 400);
}

TEST_F(TranscribeCli, BadInputIsExitTwoWithAMessage) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // command opens the file.
  std::ofstream(dir_ / "notes.wav") << "this is text, not audio";
  test::write_wav(dir_ / "ok.wav", 16'000, 1, test::tone_in_silence(16'000, 1, 0.5));
  struct Case {
    std::filesystem::path wav;
    std::optional<std::filesystem::path> model;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir_ / "absent.wav", test::tiny_model(), "absent.wav: no such file"},
      {dir_ / "notes.wav", test::tiny_model(), "notes.wav: not a WAV file"},
      {dir_ / "ok.wav", dir_ / "absent.bin", "Whisper model not found at"},
  };
  for (const auto& c : cases) {
    const auto run = transcribe({c.wav, c.model, "fr", {}, true, false});
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused input must leave the output empty, so that a program reading it does not take an
    // error for recognised text.
    EXPECT_TRUE(run.out.empty());
  }
}

// Crafted headers: a rate or channel count no recording has is refused before
// any buffer is sized from it.
TEST_F(TranscribeCli, ImplausibleWavLayoutIsExitTwoWithAMessage) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::string message;
  };
  // The values lie outside the accepted ranges of 8,000 to 384,000 Hz and 1 to 32 channels. In the
  // last case both are wrong, so only the file name is expected and either complaint will do.
  const std::vector<Case> cases = {
      {2'147'483'647, 1, "unsupported sample rate 2147483647 Hz (8000 to 384000)"},
      {400'000, 2, "unsupported sample rate 400000 Hz"},
      {4'000, 1, "unsupported sample rate 4000 Hz"},
      {16'000, 33, "unsupported channel count 33 (1 to 32)"},
      {2'147'483'647, 65'535, "crafted.wav: "},
  };
  for (const auto& c : cases) {
    // Writes 64 samples for each channel, so the data fits the header: 65,535 channels give
    // 4,194,240 samples.
    test::write_wav(dir_ / "crafted.wav", c.rate, c.channels, std::vector<std::int16_t>(c.channels * 64u, 100));
    const auto run = transcribe({dir_ / "crafted.wav", test::tiny_model(), "fr", {}, true, false});
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Command-line bytes need not be UTF-8: a term that is not stays in the
// explanation as U+FFFD, and such a model path is refused with a message.
TEST_F(TranscribeCli, NonUtf8ArgumentsNeverAbort) {
  test::write_wav(dir_ / "ok.wav", 16'000, 1, test::tone_in_silence(16'000, 1, 0.3));
  // The byte E9 with nothing after it is not valid UTF-8. JSON text must be, so the explanation
  // needs the replacement character.
  const auto run = transcribe({dir_ / "ok.wav", test::tiny_model(), "fr", {"caf\xE9"}, true, true});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto explained = parse_json(run.err);
  ASSERT_TRUE(explained) << run.err;
  EXPECT_NE((*explained)["prompt"].get<std::string>().find("caf\uFFFD"), std::string::npos) << run.err;

  const auto model = dir_ / "mod\xE8le.bin";
  // The link leads to a model that loads, so the refusal can only come from the bytes in its name.
  std::filesystem::create_symlink(test::tiny_model(), model);
  const auto refused = transcribe({dir_ / "ok.wav", model, "fr", {}, true, true});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("model path"), std::string::npos) << refused.err;
}

TEST_F(TranscribeCli, WithoutAnInstalledModelSaysSo) {
  test::write_wav(dir_ / "ok.wav", 16'000, 1, test::tone_in_silence(16'000, 1, 0.5));
  const std::string home = (dir_ / "home").string();
  const char* saved_home = std::getenv("HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string restore = saved_home ? saved_home : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  // With no model given, the command searches the data directory set just above. The environment
  // belongs to the whole process, so it is put back before the checks.
  const auto run = transcribe({dir_ / "ok.wav", std::nullopt, "fr", {}, true, false});
  ::setenv("HOME", restore.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("no model installed in " + home + "/data/com.quenlar.voice/models"), std::string::npos)
      << run.err;
}

// The same file through whisper.cpp's own server: its text, what was sent,
// exit 1 once the server is gone, exit 2 for a server that may not be reached.
TEST_F(TranscribeCli, RecognisesThroughAServer) {
  // This model always yields the given phrase, which makes the text predictable. Its leading space
  // must not appear in the output.
  test_model::Options phrase;
  phrase.phrase = " Bonjour à tous.";
  ASSERT_TRUE(test_model::write_model(dir_ / "phrase.bin", phrase));
  test::write_wav(dir_ / "speech.wav", 16'000, 1, test::tone_in_silence(16'000, 1, 1.0));
  testing_support::WhisperServer server(testing_support::whisper_server_program, dir_ / "phrase.bin");
  // No local model is named: the server loaded phrase.bin itself, so the command needs only the
  // audio and the server's address.
  TranscribeOptions options{dir_ / "speech.wav", std::nullopt, "fr-FR", {"Figma"}, true, true};
  options.server = server.url();

  const auto run = transcribe(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Bonjour à tous.\n");
  const auto explained = parse_json(run.err);
  ASSERT_TRUE(explained) << run.err;
  EXPECT_EQ((*explained)["server"], server.url() + "/inference");
  EXPECT_EQ((*explained)["language"], "fr");
  EXPECT_EQ((*explained)["prompt"], "Notes de dictée mentionnant Figma.");
  EXPECT_EQ((*explained)["sent"], true);
  EXPECT_GT((*explained)["roundTripMs"].get<int>(), 0);

  // The options stay the same, so the only change is the missing server: a failure while running,
  // hence exit 1 and not 2.
  server.kill();
  const auto failed = transcribe(options);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_NE(failed.err.find("Serveur de reconnaissance injoignable : "), std::string::npos) << failed.err;

  // Refused because of the address itself, which is why this is exit 2, like other bad input, and
  // not the exit 1 of an unreachable server.
  options.server = "http://203.0.113.7:8080";  // plain http across the internet
  const auto refused = transcribe(options);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("insecure_url"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace ulo::app
