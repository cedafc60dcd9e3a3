/*
 * Checks how decoding settings are derived: the encoder context from the number of samples kept,
 * the thread count from the number passed in, and the language in two steps, first normalised for
 * reporting, then mapped for whisper. Tables drive the context and language tests, and their rows
 * share no state.
 */
#include <gtest/gtest.h>

#include "ulo/asr/decoding.hpp"

namespace ulo::asr {
namespace {

struct ContextCase {
  std::size_t samples;
  int expected;
};

class AudioContext : public testing::TestWithParam<ContextCase> {};

TEST_P(AudioContext, FollowsTheKeptLength) { EXPECT_EQ(audio_ctx(GetParam().samples), GetParam().expected); }

// At 320 samples per frame the count is rounded up and 96 is added: 160'000 / 320 = 500 gives 596,
// and one more sample starts frame 501 and gives 597.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AudioContext,
    testing::Values(ContextCase{0, 0},              // nothing kept: full context
                    ContextCase{1, 512},            // never below 512
                    ContextCase{32'000, 512},       // 2 s: 100 + 96 is raised to 512
                    ContextCase{160'000, 596},      // 10 s
                    ContextCase{160'001, 597},      // a started frame counts
                    ContextCase{320'000, 1'096},    // 20 s
                    ContextCase{399'999, 1'346},    // the last reduced length
                    ContextCase{400'000, 0},        // 25 s: the model's own context
                    ContextCase{1'000'000, 0}));

TEST(DecodingThreads, CapsAtEightAndDefaultsToFour) {
  EXPECT_EQ(decoding_threads(0), 4);
  EXPECT_EQ(decoding_threads(1), 1);
  EXPECT_EQ(decoding_threads(2), 2);
  EXPECT_EQ(decoding_threads(8), 8);
  EXPECT_EQ(decoding_threads(64), 8);
}

struct LanguageCase {
  std::optional<std::string> tag;
  std::optional<std::string> reported;
  std::optional<std::string> for_whisper;
};

class Language : public testing::TestWithParam<LanguageCase> {};

TEST_P(Language, IsNormalisedAndMappedForWhisper) {
  const auto& c = GetParam();
  // An absent tag bypasses normalise_language and stays nullopt through whisper_language, whereas
  // "auto" becomes an empty string; the two results must stay distinct.
  const auto reported = c.tag ? std::optional(normalise_language(*c.tag)) : std::nullopt;
  EXPECT_EQ(reported, c.reported);
  EXPECT_EQ(whisper_language(reported), c.for_whisper);
}

// Tags are cut at the first hyphen and lower-cased for ASCII letters only, so É keeps its case and
// "-FR" leaves an empty string.
INSTANTIATE_TEST_SUITE_P(
    Tags, Language,
    testing::Values(LanguageCase{"fr-FR", "fr", "fr"}, LanguageCase{"pt-BR", "pt", "pt"},
                    LanguageCase{"EN", "en", "en"}, LanguageCase{"auto", "auto", ""},
                    LanguageCase{"AUTO", "auto", ""}, LanguageCase{"zh-Hant-TW", "zh", "zh"},
                    LanguageCase{"-FR", "", ""}, LanguageCase{"É-x", "É", "É"},
                    LanguageCase{std::nullopt, std::nullopt, std::nullopt}));

}  // namespace
}  // namespace ulo::asr
