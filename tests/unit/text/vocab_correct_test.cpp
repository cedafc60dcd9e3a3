/*
 * Checks how correct replaces a misheard word with the vocabulary term it is close to, spelt as
 * the vocabulary has it. The tables cover how far apart the two may be, how accents and elisions
 * are handled, and which words are left alone. The last test looks at build_candidates directly:
 * it cuts vocabulary entries into words, each with a normalised form, a key and a flag that says
 * whether it is distinctive enough for a near match.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/vocab_correct.hpp"

namespace ulo::vocab_correct {
namespace {

struct Case {
  std::vector<std::string> vocabulary;
  std::string text;
  std::string corrected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Correct : public testing::TestWithParam<Case> {};

TEST_P(Correct, ReplacesOnlyCloseUnambiguousWords) {
  EXPECT_EQ(correct(GetParam().text, GetParam().vocabulary), GetParam().corrected);
}

// Distance counts single-letter changes between the normalised forms. "vercelle" adds two letters
// to "vercel", and "verselle" also changes the c, which makes 3. "nexjs" lacks only the t of
// "nextjs", while "nexj" lacks the s as well and is too far. "Marto" is one letter away from both
// terms, so neither is chosen.
INSTANTIATE_TEST_SUITE_P(
    Matches, Correct,
    testing::Values(Case{{"Vercel"}, "vercelle", "Vercel"},                      // distance 2, same skeleton
                    Case{{"Vercel"}, "verselle", "verselle"},                    // distance 3
                    Case{{"Vercel"}, "Versel.", "Vercel."},                      // trailing period stays
                    Case{{"GitHub"}, "guithub", "GitHub"},
                    Case{{"GitHub"}, "l'guithub", "l'GitHub"},                   // elision stays in front
                    Case{{"GitHub"}, "l\u2019guithub", "l\u2019GitHub"},
                    Case{{"GitHub"}, "(jusqu'guithub),", "(jusqu'GitHub),"},
                    Case{{"Next.js"}, "nexjs", "Next.js"},                       // 5 letters: distance 1 allowed
                    Case{{"Next.js"}, "nexj", "nexj"},
                    Case{{"tailwind"}, "Tailwine", "Tailwine"},                  // not distinctive
                    Case{{"tailwind"}, "Tailwind", "tailwind"},                  // exact normalised match
                    Case{{"Marta", "Marty"}, "Marto", "Marto"},                  // ambiguous
                    Case{{"Jimmy", "Jenny"}, "Jinny", "Jenny"},                  // distance 1 wins over 2
                    Case{{"Kubernetes"}, "Cubernetes", "Kubernetes"},            // first-letter group c/k
                    Case{{"Kubernetes"}, "Tubernetes", "Tubernetes"},            // t is not in k's group
                    Case{{"Vercel"}, "varcet", "varcet"}));                      // distance 2, skeleton differs

// "O'Neill" is compared without its apostrophe, which leaves "oneil" one letter short. Once the
// elision is cut off, "upont" is also one letter from "dupont", but the first letters do not go
// together, so it stays. The same holds for "nandu" against "ñandu".
INSTANTIATE_TEST_SUITE_P(
    AccentsAndElisions, Correct,
    testing::Values(Case{{"Mélanie"}, "melanie", "Mélanie"},                     // accents fold for comparison
                    Case{{"Zoé Lefèvre"}, "lefevre et zoe", "Lefèvre et zoe"},   // one candidate per word, "zoe" < 4
                    Case{{"Ñandú"}, "nandu", "nandu"},                           // ñ is not folded
                    Case{{"GitHub"}, "aujourd'hui", "aujourd'hui"},
                    Case{{"Quentin"}, "qu'entin", "qu'entin"},                   // elision, then "entin"
                    Case{{"Dupont"}, "d'upont", "d'upont"},
                    Case{{"O'Neill"}, "oneil", "O'Neill"},                     // the apostrophe is in the term only
                    Case{{"Aurelo"}, "aurélo's", "aurélo's"},                    // apostrophe left: exact only
                    Case{{"Aurelo"}, "Aurélo", "Aurelo"}));

// Stop words and words under four letters are left alone even on an exact match, so "pour" does
// not take the capital of "Pour". White space around a replaced word is kept as it was.
INSTANTIATE_TEST_SUITE_P(
    NeverReplaced, Correct,
    testing::Values(Case{{"Vercel"}, "", ""}, Case{{}, "vercelle", "vercelle"},
                    Case{{"Pour"}, "pour", "pour"},                              // stop word
                    Case{{"Très"}, "très", "très"},
                    Case{{"Abc"}, "abc", "abc"},                                 // too short
                    Case{{"Vercel"}, "  vercelle\t\n vercelle  ", "  Vercel\t\n Vercel  "},
                    Case{{"Vercel"}, "--- ...", "--- ..."}));

// Ill-formed bytes become U+FFFD in the text and in the vocabulary term, and the text is repaired
// even when the vocabulary is empty.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, Correct,
                         testing::Values(Case{{"Vercel"}, "vercelle \xff", "Vercel \xef\xbf\xbd"},
                                         Case{{"Verc\xc3l"}, "vercel", "Verc\xef\xbf\xbdl"},
                                         Case{{}, "a\xc3", "a\xef\xbf\xbd"}));

TEST(BuildCandidates, SplitsEntriesAndKeepsFirstOfEachNormalisedForm) {
  // "studio" has the same normalised form as the "Studio" of the first entry and is dropped, and
  // "ab" is too short. That leaves five candidates in vocabulary order, on which the indexes below
  // rely.
  const auto candidates = build_candidates({"Visual Studio Code", "studio", "ab", "Next.js", "NASA"});
  std::vector<std::string> written;
  for (const auto& candidate : candidates) written.push_back(candidate.written);
  EXPECT_EQ(written, (std::vector<std::string>{"Visual", "Studio", "Code", "Next.js", "NASA"}));
  EXPECT_TRUE(candidates[0].distinctive);
  EXPECT_FALSE(candidates[2].distinctive);  // "code": 4 letters
  EXPECT_TRUE(candidates[3].distinctive);
  EXPECT_FALSE(candidates[4].distinctive);  // no lower-case letter
  // The capital and the dot are gone from the compared form, while written keeps both.
  EXPECT_EQ(candidates[3].normalized, U"nextjs");
  // The key is shorter still: the e is dropped as well.
  EXPECT_EQ(candidates[3].key, U"nxtjs");
}

}  // namespace
}  // namespace ulo::vocab_correct
