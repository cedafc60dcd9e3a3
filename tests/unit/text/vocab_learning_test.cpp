/*
 * These tests pin down how vocabulary is learned from two sources: repeated words in a set of
 * texts, and words a user introduces when editing one text. Each source has a table of named cases
 * that a parameterised test feeds to the function, comparing the returned list as a whole, so
 * order matters as well as content. A separate test covers the optional text filter. Repetition
 * demands evidence across occurrences, while a single edit is enough to learn a word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/vocab.hpp"

namespace ulo::vocab {
namespace {

using Terms = std::vector<std::string>;

// The last field is the exact expected list, and an empty one means nothing may be learned.
struct DetectCase {
  std::string name;
  Terms texts;
  Terms vocabulary;
  Terms denylist;
  Terms learned;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class DetectNewTerms : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectNewTerms, LearnsFrequentNamesAndTechnicalTerms) {
  const auto& c = GetParam();
  EXPECT_EQ(detect_new_terms(c.texts, c.vocabulary, c.denylist), c.learned);
}

// Three occurrences are needed and at least 60 percent must be capitalised. The tie case has
// Github twice, github twice and GitHub once, so 3 of 5 is exactly 60 percent and still passes. In
// the last case Alpha and Zeta occur four times and the others three, so equal counts fall back to
// alphabetical order and Gamma is the sixth, dropped.
INSTANTIATE_TEST_SUITE_P(
    Rules, DetectNewTerms,
    testing::Values(
        DetectCase{"NameSeenTwice", {"on parle de Vercel", "avec Vercel"}, {}, {}, {}},
        DetectCase{"NameSeenThreeTimes", {"on parle de Vercel", "avec Vercel", "vercel encore"}, {}, {}, {"Vercel"}},
        DetectCase{"CapitalisedOnlyAtSentenceStart", {"Vercel est là", "Vercel aussi", "Vercel encore"}, {}, {}, {}},
        DetectCase{"SentenceStartAfterColon", {"voici: Vercel", "fin. Vercel", "alors Vercel"}, {}, {}, {"Vercel"}},
        DetectCase{"BelowSixtyPercentCapitalised",
                   {"avec Vercel", "vercel", "vercel", "vercel", "vercel"}, {}, {}, {}},
        DetectCase{"TechnicalInLowerCase", {"next.js", "next.js.", "(next.js)"}, {}, {}, {"next.js"}},
        DetectCase{"TechnicalByDigitOrUnderscore", {"v8 v8 v8 my_var my_var my_var"}, {}, {}, {"my_var"}},
        DetectCase{"DigitsAndStopWordsIgnored", {"2024 2024 2024 Pour Pour Pour"}, {}, {}, {}},
        DetectCase{"KnownTermsIgnoringCase", {"avec Vercel", "avec Vercel", "avec Vercel"}, {"VERCEL"}, {}, {}},
        DetectCase{"DenylistedNeverLearned", {"avec Vercel", "avec Vercel", "avec Vercel"}, {}, {"vercel"}, {}},
        DetectCase{"MostFrequentFormCapitalisedOnTie", {"a Github b github c GitHub d github e Github"}, {}, {},
                   {"Github"}},
        DetectCase{"AtMostFiveMostFrequentFirst",
                   {"x Alpha Beta Gamma Delta Epsilon Zeta Alpha Beta Gamma Delta Epsilon Zeta",
                    "x Alpha Beta Gamma Delta Epsilon Zeta Zeta Alpha"},
                   {}, {}, {"Alpha", "Zeta", "Beta", "Delta", "Epsilon"}}),
    [](const auto& info) { return info.param.name; });

// Three mid-sentence capitals would normally be enough to learn Vercel, so the empty result can
// only come from the predicate rejecting each text.
TEST(DetectNewTermsFilter, SkipsHallucinatedTexts) {
  const Terms texts{"Merci Vercel", "Merci Vercel", "Merci Vercel"};
  EXPECT_EQ(detect_new_terms(texts, {}, {}, [](std::string_view text) { return text == "Merci Vercel"; }), Terms{});
}

struct EditCase {
  std::string name;
  std::string old_text;
  std::string new_text;
  Terms vocabulary;
  Terms learned;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class TermsFromEdit : public testing::TestWithParam<EditCase> {};

TEST_P(TermsFromEdit, LearnsDistinctiveNewWords) {
  const auto& c = GetParam();
  EXPECT_EQ(terms_from_edit(c.old_text, c.new_text, c.vocabulary), c.learned);
}

// Old text and vocabulary are compared ignoring case, and repeats within the new text keep the
// first spelling. A final period stays on a word that has letters, so "C3." is learned with it,
// while the two-character v2 and Ok are not.
INSTANTIATE_TEST_SUITE_P(
    Rules, TermsFromEdit,
    testing::Values(EditCase{"CapitalisedProductName", "on déploie sur versel", "on déploie sur Vercel", {}, {"Vercel"}},
                    EditCase{"KeepsFinalPeriod", "déployé sur versel.", "déployé sur Vercel.", {}, {"Vercel."}},
                    EditCase{"AlreadyInOldText", "Vercel ou vercel", "vercel ou VERCEL", {}, {}},
                    EditCase{"AlreadyInVocabulary", "x", "Vercel", {"vercel"}, {}},
                    EditCase{"FirstOccurrenceOnly", "x", "Vercel et vercel et VERCEL", {}, {"Vercel"}},
                    EditCase{"PlainLowerCaseWordsIgnored", "un chat", "un chien", {}, {}},
                    EditCase{"TechnicalWords", "x", "next.js my_var v2 (Api)", {}, {"next.js", "my_var", "Api"}},
                    EditCase{"StopWordsAndShortWords", "x", "Pour Ok 123", {}, {}},
                    EditCase{"PeriodsOnlyTrimmedWithoutLetters", "x", "...1.2... C3.", {}, {"C3."}},
                    EditCase{"NewTextOrder", "", "Zoé Bastien", {}, {"Zoé", "Bastien"}},
                    EditCase{"InvalidUtf8", "x", "Ver\xff", {}, {"Ver"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ulo::vocab
