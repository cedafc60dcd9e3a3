/*
 * Checks how initial_prompt turns a list of terms into the text given to the recogniser, in a
 * punctuated and an unpunctuated style. The table covers wording and blank terms; the PromptBudget
 * tests cover selection. Selection walks from the last term backwards, stops at 40 terms or at a
 * budget of 760 bytes, and puts what it kept in the original order. When nothing is kept, a
 * default for the style is returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/asr/prompt.hpp"

namespace ulo::asr {
namespace {

using Terms = std::vector<std::string>;

struct PromptCase {
  // Becomes the test's name through the lambda at the end of the suite, so it must be unique and
  // hold only letters, digits or underscores.
  std::string name;
  Terms terms;
  bool punctuate;
  std::string expected;
};

class Prompt : public testing::TestWithParam<PromptCase> {};

TEST_P(Prompt, IsBuiltFromTheTerms) {
  EXPECT_EQ(initial_prompt(GetParam().terms, GetParam().punctuate), GetParam().expected);
}

// Blank terms, including a lone no-break space, are dropped before the text is built. Other terms
// are not trimmed, hence the double space and the space before the full stop in the last row.
INSTANTIATE_TEST_SUITE_P(
    Styles, Prompt,
    testing::Values(
        PromptCase{"Punctuated", {"  ", "Kubernetes", "Figma"}, true,
                   "Notes de dictée mentionnant Kubernetes, Figma."},
        PromptCase{"Unpunctuated", {"  ", "Kubernetes", "Figma"}, false,
                   "notes de dictée mentionnant Kubernetes Figma"},
        PromptCase{"NoTermsPunctuated", {}, true, ""},
        PromptCase{"NoTermsUnpunctuated", {}, false,
                   "et donc voilà on note tout au fil de l'eau sans ponctuation"},
        PromptCase{"OnlyBlankTerms", {"", " \t", "\u00a0"}, true, ""},
        PromptCase{"TermsKeptAsGiven", {" Jean-Marc "}, true, "Notes de dictée mentionnant  Jean-Marc ."}),
    [](const auto& info) { return info.param.name; });

Terms numbered_terms(int count, const std::string& prefix) {
  Terms terms;
  for (int i = 0; i < count; ++i) terms.push_back(prefix + std::to_string(i));
  return terms;
}

// Each of the last 40 terms has three bytes and costs 5, 200 in all, so the count limit decides
// here and not the byte budget.
TEST(PromptBudget, KeepsTheLastFortyTermsInOrder) {
  const auto prompt = initial_prompt(numbered_terms(50, "t"), false);
  std::string expected = "notes de dictée mentionnant";
  for (int i = 10; i < 50; ++i) expected += " t" + std::to_string(i);
  EXPECT_EQ(prompt, expected);
}

TEST(PromptBudget, KeepsTheLongestFinalRunThatFits) {
  // 100-byte terms cost 102: seven fit in 760 (714), an eighth would not (816).
  Terms terms;
  for (char c = 'a'; c <= 'j'; ++c) terms.push_back(std::string(100, c));
  std::string expected = "notes de dictée mentionnant";
  for (char c = 'd'; c <= 'j'; ++c) expected += " " + std::string(100, c);
  EXPECT_EQ(initial_prompt(terms, false), expected);
}

TEST(PromptBudget, StopsAtTheFirstTermThatDoesNotFit) {
  // The big term ends the walk even though the short one before it would fit.
  const Terms terms = {"court", std::string(700, 'x'), std::string(100, 'y')};
  // From the end, the y term costs 102 and the x term 702; their sum of 804 exceeds 760, so the
  // walk ends before reaching "court".
  EXPECT_EQ(initial_prompt(terms, true), "Notes de dictée mentionnant " + std::string(100, 'y') + ".");
}

// 759 + 2 = 761 is one byte too many. The unpunctuated style gets its default too, so a term costs
// two extra bytes there as well, although only one space joins the terms.
TEST(PromptBudget, ASingleTermOverTheBudgetGivesTheDefault) {
  const Terms terms = {std::string(759, 'z')};
  EXPECT_EQ(initial_prompt(terms, true), "");
  EXPECT_EQ(initial_prompt(terms, false), "et donc voilà on note tout au fil de l'eau sans ponctuation");
}

TEST(PromptBudget, TermsThatExactlyFillTheBudgetAreAllKeptAndOneByteMoreDropsTheOldest) {
  // 20 terms of 36 bytes cost 20 × 38 = 760 bytes: the whole budget.
  Terms terms;
  // é takes two bytes in UTF-8, so 34 + 2 makes 36. Counting characters instead would give 35 and
  // miss the exact fit.
  for (char letter = 'a'; letter < 'a' + 20; ++letter) terms.push_back(std::string(34, letter) + "é");
  for (const bool punctuate : {true, false}) {
    const auto prompt = initial_prompt(terms, punctuate);
    EXPECT_NE(prompt.find(terms.front()), std::string::npos) << punctuate;
    EXPECT_LE(prompt.size(), kPromptByteLimit);
  }
  // The last term now costs 39. The newest 19 come to 39 + 18 × 38 = 723, and the oldest would
  // bring the total to 761.
  terms.back() += "z";
  const auto prompt = initial_prompt(terms, true);
  EXPECT_EQ(prompt.find(terms.front()), std::string::npos);
  EXPECT_NE(prompt.find(terms[1]), std::string::npos);
  EXPECT_TRUE(prompt.ends_with(terms.back() + "."));
}

}  // namespace
}  // namespace ulo::asr
