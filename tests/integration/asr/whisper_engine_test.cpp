/*
 * Runs the Whisper engine end to end on test models and synthetic audio, and checks what a caller
 * can observe: transcripts, the trace of what was decoded, error kinds and log lines. The cases
 * built on the shared fixture use one engine loaded once for the suite, so each must leave it
 * usable for the next. The phrase, load-failure and warm-up cases load engines of their own,
 * because they need another file or must see an engine end. The GPU memory check at the end loads
 * no model and works on made-up device figures.
 */
#include <future>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "runtime/runtime.hpp"
#include "services/whisper_device.hpp"
#include "services/whisper_local.hpp"
#include "ulo/asr/transcript_text.hpp"
#include "ulo/log.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

using Samples = std::vector<std::int16_t>;

Samples silence(std::size_t n) { return Samples(n, 0); }

// At 16,000 samples per second a step of 0.0589 radians gives a sine of about 150 Hz. The peak of
// 8,000 is about a quarter of the 16-bit range, so the cast cannot overflow.
Samples tone(std::size_t n) {
  Samples samples(n);
  for (std::size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<std::int16_t>(std::sin(static_cast<double>(i) * 0.0589) * 8'000.0);
  }
  return samples;
}

Samples concat(std::initializer_list<Samples> parts) {
  Samples all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class WhisperEngineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = WhisperEngine::load(test::tiny_model());
    ASSERT_TRUE(loaded) << loaded.error().message();
    // The engine is moved to the heap because its life spans the whole suite; TearDownTestSuite
    // deletes it.
    engine_ = new WhisperEngine(std::move(*loaded));
  }
  static void TearDownTestSuite() {
    // A case may have started a warm-up on the shared engine, so it is waited for before the
    // engine is deleted.
    engine_->wait_for_warm_up();
    delete engine_;
  }
  static WhisperEngine* engine_;
};

WhisperEngine* WhisperEngineTest::engine_ = nullptr;

TEST_F(WhisperEngineTest, DecodesTheSpeechRangeOnly) {
  // 1 s of silence, 1 s of tone, 1 s of silence: 250 ms of margin is kept around the tone.
  TranscribeTrace trace;
  const auto transcript =
      engine_->transcribe({concat({silence(16'000), tone(16'000), silence(16'000)}), {"Figma"}, "fr-FR", true}, &trace);
  ASSERT_TRUE(transcript) << transcript.error().message();
  EXPECT_TRUE(trace.decoded);
  // The tone fills samples 16,000 to 32,000. A margin of 250 ms is 4,000 samples, so the kept
  // range runs from 12,000 to 36,000, which is 1.5 s of the 3 s given.
  EXPECT_EQ(trace.kept_start, 12'000u);
  EXPECT_EQ(trace.kept_end, 36'000u);
  EXPECT_EQ(trace.audio_ctx, 512);
  // The term given in the request reaches the decoder inside a sentence written in the requested
  // language.
  EXPECT_EQ(trace.prompt, "Notes de dictée mentionnant Figma.");
  // The region is dropped from the tag: "fr-FR" comes back as "fr".
  EXPECT_EQ(transcript->language, "fr");
  EXPECT_EQ(transcript->text, asr::trim_whitespace(transcript->text));
  EXPECT_TRUE(asr::is_valid_utf8(transcript->text));
}

// whisper.cpp looks at an abandon only once its encoder has run; one asked
// for before the recognition starts must not wait for the encoder.
TEST_F(WhisperEngineTest, AbandoningIsSeenBeforeTheEncoderAndReportedAfterIt) {
  // This first run is the control: it shows that the engine sets `encoded` when nobody abandons.
  // Without it, the false value checked at the end could also mean that the flag is not set at
  // all. The test keeps its own hold on the shared flags through the request.
  TranscribeRequest running{tone(32'000), {}, "fr-FR", true, std::make_shared<Abandoning>()};
  ASSERT_TRUE(engine_->transcribe(running));
  EXPECT_TRUE(running.abandon->encoded.load());

  TranscribeRequest abandoned{tone(32'000), {}, "fr-FR", true, std::make_shared<Abandoning>()};
  // Set before the call, so the request is already there when transcribe() begins.
  abandoned.abandon->requested.store(true);
  const auto transcript = engine_->transcribe(abandoned);
  ASSERT_FALSE(transcript);
  EXPECT_EQ(transcript.error().detail(), "inference abandoned");
  EXPECT_FALSE(abandoned.abandon->encoded.load());
}

TEST_F(WhisperEngineTest, EmptyRecordingGivesEmptyTextWithoutLanguage) {
  TranscribeTrace trace;
  const auto transcript = engine_->transcribe({{}, {}, "fr", true}, &trace);
  ASSERT_TRUE(transcript);
  // With no samples at all the result carries no language, although "fr" was requested. A
  // recording that has samples but too little speech does report one, as the next test shows.
  EXPECT_EQ(*transcript, (Transcript{"", std::nullopt}));
  EXPECT_FALSE(trace.decoded);
}

TEST_F(WhisperEngineTest, NearSilentRecordingIsRefusedWithoutDecoding) {
  // 200 ms of speech in 5 s of silence: two voiced stretches, under 250 ms.
  TranscribeTrace trace;
  // 40,000 + 3,200 + 36,800 samples make 80,000, or 5 s, of which the tone is 200 ms.
  const auto transcript =
      engine_->transcribe({concat({silence(40'000), tone(3'200), silence(36'800)}), {}, "EN", false}, &trace);
  ASSERT_TRUE(transcript);
  // The language comes from the request, lowercased from "EN", since no decode ran that could have
  // reported one.
  EXPECT_EQ(*transcript, (Transcript{"", "en"}));
  EXPECT_FALSE(trace.decoded);
}

TEST_F(WhisperEngineTest, NulCharacterFailsWithTheTranscriptionKind) {
  // The explicit length of 4 keeps the NUL and the "x" behind it; built from the bare literal, the
  // string would end at "fr" and be a valid language. The term below needs its length of 3 for the
  // same reason.
  const auto in_language = engine_->transcribe({tone(16'000), {}, std::string("fr\0x", 4), true});
  ASSERT_FALSE(in_language);
  EXPECT_EQ(in_language.error().kind(), ErrorKind::transcription);

  const auto in_term = engine_->transcribe({tone(16'000), {std::string("a\0b", 3)}, "fr", true});
  ASSERT_FALSE(in_term);
  EXPECT_EQ(in_term.error().kind(), ErrorKind::transcription);
}

TEST_F(WhisperEngineTest, WarmsUpOnceAcrossConcurrentCallsAndClones) {
  std::atomic<int> started = 0;
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i) {
    // Each lambda copies the engine while it is built on the main thread, so eight clones then
    // race to start the warm-up. Other cases on the shared engine must not call warm_up(): the one
    // start would be used up and the count would be 0.
    callers.emplace_back([&, clone = *engine_] { started += clone.warm_up() ? 1 : 0; });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(started.load(), 1);
  engine_->wait_for_warm_up();
  // A finished warm-up still counts as done: a later call starts nothing and returns false.
  EXPECT_FALSE(engine_->warm_up());
}

// The warm-up ends before its engine does, however that engine ends: the
// process tears its logger down only after its last engine is gone.
TEST(WhisperWarmUp, HasEndedWhenItIsWaitedForOrItsEngineIsGone) {
  // The test learns of the warm-up's end from a log line on stdout, so the logger must be
  // installed before an engine starts one.
  ASSERT_TRUE(log::install({"info", false}).has_value());
  // Each ending takes the optional by reference, so that the second can destroy the engine from
  // inside the call.
  const std::vector<std::pair<std::string, std::function<void(std::optional<WhisperEngine>&)>>> endings{
      {"waited for", [](std::optional<WhisperEngine>& engine) { engine->wait_for_warm_up(); }},
      {"last clone dropped", [](std::optional<WhisperEngine>& engine) { engine.reset(); }},
  };
  for (const auto& [name, end_it] : endings) {
    // A fresh engine for each ending, because an engine warms up once.
    auto loaded = WhisperEngine::load(test::tiny_model());
    ASSERT_TRUE(loaded) << loaded.error().message();
    // Moved rather than copied: a clone left behind in `loaded` would outlive the reset() that is
    // meant to drop the last one.
    std::optional<WhisperEngine> engine(std::move(*loaded));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine->warm_up());
    end_it(engine);
    // The output is taken as soon as the ending returns. A warm-up still running at that point
    // would log too late, and the search below would fail.
    const auto logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("Whisper engine warmed up"), std::string::npos) << name << ":\n" << logged;
  }
}

TEST_F(WhisperEngineTest, AsynchronousFormRunsOnTheBlockingPool) {
  // Declared before the promise and so destroyed after it. If an assertion leaves the test early,
  // the promise's destructor makes the shared future ready, which frees the held thread before the
  // runtime is torn down.
  Runtime runtime(1, 1);
  // The only task thread is held: the decode can only finish on the blocking pool.
  std::promise<void> release_task_thread;
  runtime.post([held = release_task_thread.get_future().share()] { held.wait(); });
  auto pending = transcribe_async(runtime, *engine_, {concat({silence(8'000), tone(16'000)}), {}, "fr", true});
  // The time limit turns a decode stuck behind the held thread into a failure instead of a hang.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // Released after the result is ready; any earlier, the task thread could have run the decode and
  // the test would prove nothing.
  release_task_thread.set_value();
  const auto transcript = pending.get();
  ASSERT_TRUE(transcript) << transcript.error().message();
  EXPECT_EQ(transcript->language, "fr") << "a decode ran";
}

// The generated models that say a fixed phrase: what end-to-end tests and
// benchmarks rely on to assert exact texts.
struct PhraseModelCase {
  // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores.
  std::string name;
  test_model::WeightFormat weights;
  std::string phrase;
};

class PhraseModel : public testing::TestWithParam<PhraseModelCase> {};

TEST_P(PhraseModel, SaysItsPhraseForAnyAudio) {
  test::TempDir dir("phrase");
  test_model::Options options;
  options.weights = GetParam().weights;
  options.phrase = GetParam().phrase;
  ASSERT_TRUE(test_model::write_model(dir / "phrase.bin", options));
  auto engine = WhisperEngine::load(dir / "phrase.bin");
  ASSERT_TRUE(engine) << engine.error().message();
  // 2 s of plain tone, then 4.5 s with silence at both ends: different lengths and kept ranges
  // must give the same text.
  for (const auto& audio : {tone(32'000), concat({silence(8'000), tone(48'000), silence(16'000)})}) {
    const auto transcript = engine->transcribe({audio, {"Figma"}, "fr", true});
    ASSERT_TRUE(transcript) << transcript.error().message();
    // The phrases begin with a space, which the engine trims from its text, so the expected value
    // is trimmed as well.
    EXPECT_EQ(transcript->text, asr::trim_whitespace(GetParam().phrase));
  }
  engine->wait_for_warm_up();
}

// The second phrase holds accented letters and a euro sign, so characters of several bytes must
// come through whole.
INSTANTIATE_TEST_SUITE_P(
    Weights, PhraseModel,
    testing::Values(PhraseModelCase{"HalfPrecision", test_model::WeightFormat::f16, " Le total fait vingt-trois euros."},
                    PhraseModelCase{"FiveBit", test_model::WeightFormat::q5_0, " Ça coûte 12 € à Noël."}),
    [](const auto& info) { return info.param.name; });

struct LoadFailureCase {
  std::string name;
  // Builds the file inside the test's own temporary directory and returns the path to load.
  std::function<std::filesystem::path(const test::TempDir&)> make;
  ErrorKind kind;
  // Compared as a prefix, because what follows, such as the path, differs from run to run.
  std::string detail_prefix;
};

class LoadFailure : public testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailure, IsReported) {
  test::TempDir dir("load");
  const auto path = GetParam().make(dir);
  const auto engine = WhisperEngine::load(path);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().kind(), GetParam().kind);
  EXPECT_TRUE(engine.error().detail().starts_with(GetParam().detail_prefix)) << engine.error().detail();
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadFailure,
    testing::Values(
        LoadFailureCase{"Missing", [](const test::TempDir& d) { return d / "absent.bin"; }, ErrorKind::transcription,
                        "Whisper model not found at "},
        LoadFailureCase{"NotAModel",
                        [](const test::TempDir& d) {
                          // The file exists, so the failure must come from loading it and not from
                          // the check for a missing file.
                          test::write_junk(d / "junk.bin", 2'000'000);
                          return d / "junk.bin";
                        },
                        ErrorKind::transcription, "failed to load Whisper model: "},
        LoadFailureCase{"CutAfterVocabulary",
                        [](const test::TempDir& d) {
                          test_model::Options options;
                          // Leaves the weights out of an otherwise generated model; the error must
                          // name that cause.
                          options.with_tensors = false;
                          (void)test_model::write_model(d / "cut.bin", options);
                          return d / "cut.bin";
                        },
                        ErrorKind::transcription, "failed to load Whisper model: the file holds no weights"},
        LoadFailureCase{"NonUtf8Path",
                        [](const test::TempDir& d) {
                          // The byte e8 followed by "l" is not valid UTF-8. The content is a copy
                          // of a model that loads, so the name alone causes the failure, which is
                          // reported as internal and not as a transcription error.
                          const auto path = d / "mod\xe8le.bin";
                          std::filesystem::copy_file(test::tiny_model(), path);
                          return path;
                        },
                        ErrorKind::internal, "non-utf8 model path"}),
    [](const auto& info) { return info.param.name; });

// A GPU that cannot hold the model is left for the CPU before loading:
// whisper.cpp would end the process when the device runs out.
TEST(GpuMemory, AModelThatDoesNotFitIsRefusedBeforeLoading) {
  constexpr std::uint64_t mib = 1ull << 20;
  // Exactly 547 MiB. The 867 MiB expected below therefore allow 320 MiB of working memory on top
  // of the weights.
  constexpr std::uint64_t turbo_q5 = 573'571'072;
  struct Case {
    std::uint64_t free_bytes, total_bytes;
    bool fits;
  };
  // Free memory decides, not the total: the last device has 4,096 MiB in all but is refused for
  // its 256 MiB free. A report of 0 and 0 is taken as unknown, not as full.
  for (const auto& [free_bytes, total_bytes, fits] : {
           Case{0, 0, true},                      // the device says nothing: try it
           Case{8192 * mib, 8192 * mib, true},    // room to spare
           Case{867 * mib, 2048 * mib, true},     // weights and working memory, just
           Case{866 * mib, 2048 * mib, false},    // one MiB short
           Case{256 * mib, 4096 * mib, false},    // another program holds the rest
       }) {
    const ComputeDevice device{"Vulkan0", "a GPU", free_bytes, total_bytes};
    const auto shortfall = memory_shortfall(device, turbo_q5);
    EXPECT_EQ(!shortfall.has_value(), fits) << free_bytes / mib << " MiB free";
    if (shortfall) {
      EXPECT_EQ(*shortfall,
                fmt::format("not enough free memory on it: {} MiB free, the model needs about 867 MiB", free_bytes / mib));
    }
  }
}

}  // namespace
}  // namespace ulo::app

