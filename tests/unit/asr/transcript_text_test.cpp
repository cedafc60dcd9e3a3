/*
 * Checks the text helpers applied to recognised speech: spotting phrases the model is known to
 * invent, trimming Unicode whitespace and validating UTF-8. The hallucination table pairs near
 * misses with matches, because a false match would throw away something the user really said.
 */
#include <gtest/gtest.h>

#include "ulo/asr/transcript_text.hpp"

namespace ulo::asr {
namespace {

struct HallucinationCase {
  std::string text;
  bool known;
};

class Hallucination : public testing::TestWithParam<HallucinationCase> {};

TEST_P(Hallucination, IsRecognised) { EXPECT_EQ(is_known_hallucination(GetParam().text), GetParam().known); }

// The whole text has to match, so "Bonjour..." is kept although "..." alone is known. Outer
// whitespace, then trailing full stops and exclamation marks are ignored: ". ! ." shrinks to
// nothing, which counts as known, and "…!" shrinks to "…". A question mark is not removed, so the
// last row stays unknown.
INSTANTIATE_TEST_SUITE_P(
    Texts, Hallucination,
    testing::Values(HallucinationCase{"Merci d'avoir regardé !", true},
                    HallucinationCase{"  MERCI D'AVOIR REGARDÉ CETTE VIDÉO.  ", true},
                    HallucinationCase{"Sous-titrage Société Radio-Canada", true},
                    HallucinationCase{"Sous-titrage ST' 501", true},
                    HallucinationCase{"Sous-titres réalisés par la communauté d'Amara.org", true},
                    HallucinationCase{"Sous-titres réalisés para la communauté d'Amara.org", true},
                    HallucinationCase{"Abonnez-vous !!!", true},
                    HallucinationCase{"N'oubliez pas de vous abonner.", true},
                    HallucinationCase{"Thanks for watching!", true},
                    HallucinationCase{"...", true},
                    HallucinationCase{". ! .", true},
                    HallucinationCase{"", true},
                    HallucinationCase{"…", true},
                    HallucinationCase{"\u00a0… ", true},
                    HallucinationCase{"Bonjour...", false},
                    HallucinationCase{"merci d'avoir regardé la vidéo", false},
                    HallucinationCase{"…!", true},   // trailing marks go, even after an ellipsis
                    HallucinationCase{"!…", false},  // leading ones stay
                    HallucinationCase{"Thanks for watching?", false}));

// Inner spacing is left alone, as the double space shows. Multi-byte spaces such as U+3000 must be
// removed whole, or stray bytes would remain.
TEST(TrimWhitespace, RemovesUnicodeWhitespaceOnBothSides) {
  EXPECT_EQ(trim_whitespace(" \t\n bonjour  le monde \u00a0\u2003"), "bonjour  le monde");
  EXPECT_EQ(trim_whitespace("\u3000"), "");
  EXPECT_EQ(trim_whitespace("sans espace"), "sans espace");
  EXPECT_EQ(trim_whitespace(" \xff "), "\xff");  // invalid bytes are kept, not read past
}

TEST(ValidUtf8, RejectsBrokenSequences) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("dictée … 🎙"));
  EXPECT_FALSE(is_valid_utf8("caf\xc3"));          // cut in the middle of a character
  // These bytes would decode to U+D800, which UTF-8 does not allow.
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));     // a surrogate
  // Two bytes spelling "/", which has to be written in one.
  EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));         // overlong
}

}  // namespace
}  // namespace ulo::asr
