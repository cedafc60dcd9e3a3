/*
 * Pins where apply puts the narrow no-break space in French text. Each row runs through two tests:
 * one compares the result with the expected text, the other feeds that result back in and expects
 * no change. The first table holds texts whose spacing changes, the second spacing that must
 * survive, sometimes next to a sentence mark that is still set.
 */
#include "ulo/text/french_typography.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ulo::french_typography {
namespace {

// U+202F NARROW NO-BREAK SPACE, spelt out so that the table shows where it goes.
#define NNBSP "\u202F"

struct Case {
  std::string text;
  std::string typeset;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FrenchTypography : public testing::TestWithParam<Case> {};

TEST_P(FrenchTypography, SetsTheNarrowSpaces) { EXPECT_EQ(apply(GetParam().text), GetParam().typeset); }

// A language model's answer may already be typeset: a second pass changes nothing.
TEST_P(FrenchTypography, IsIdempotent) {
  const auto once = apply(GetParam().text);
  EXPECT_EQ(apply(once), once);
}

// A plain space before a mark is replaced, a double one shrinks to one, and a missing one is
// added. In "?!" only the first mark gets a space. The colon in «Note:» is set because a closing
// guillemet follows it, not a letter.
INSTANTIATE_TEST_SUITE_P(
    Spaces, FrenchTypography,
    testing::Values(Case{"Bonjour, ça va ?", "Bonjour, ça va" NNBSP "?"}, Case{"Ça va?", "Ça va" NNBSP "?"},
                    Case{"Attention : fragile ; vraiment !", "Attention" NNBSP ": fragile" NNBSP "; vraiment" NNBSP "!"},
                    Case{"« Bonjour »", "«" NNBSP "Bonjour" NNBSP "»"}, Case{"«Bonjour»", "«" NNBSP "Bonjour" NNBSP "»"},
                    Case{"Quoi ?!", "Quoi" NNBSP "?!"}, Case{"(vraiment ?)", "(vraiment" NNBSP "?)"},
                    Case{"ça va  ?", "ça va" NNBSP "?"}, Case{"Bonjour,\nça va ?", "Bonjour,\nça va" NNBSP "?"},
                    Case{"Trois choses :\n- une", "Trois choses" NNBSP ":\n- une"},
                    Case{"« Vraiment ? »", "«" NNBSP "Vraiment" NNBSP "?" NNBSP "»"},
                    Case{"«Note:»", "«" NNBSP "Note" NNBSP ":" NNBSP "»"}));

// A mark inside a word, a time or a link is not punctuation, so 15:30 and a;b stay whole. One
// glued to the end of an address stays too, while after a space it is set. U+00A0 is kept rather
// than turned into U+202F, and a mark that opens the text or a line has no word to hold on to.
INSTANTIATE_TEST_SUITE_P(
    Kept, FrenchTypography,
    testing::Values(Case{"ça va" NNBSP "?", "ça va" NNBSP "?"}, Case{"Note\u00A0: voici", "Note\u00A0: voici"},
                    Case{"25 % et 1 200 € et 5,50 $", "25 % et 1 200 € et 5,50 $"},
                    Case{"Rendez-vous à 15:30 !", "Rendez-vous à 15:30" NNBSP "!"},
                    Case{"std::string et a;b", "std::string et a;b"},
                    Case{"Va sur https://exemple.fr/page?id=1 !", "Va sur https://exemple.fr/page?id=1" NNBSP "!"},
                    Case{"www.exemple.fr/?", "www.exemple.fr/?"}, Case{"jean@exemple.fr?", "jean@exemple.fr?"},
                    Case{"Écris à jean@exemple.fr ?", "Écris à jean@exemple.fr" NNBSP "?"},
                    Case{"Merci :) Super ;-) Bien :D Oups :-(", "Merci :) Super ;-) Bien :D Oups :-("},
                    Case{"? et alors", "? et alors"}, Case{"Bonjour\n: suite", "Bonjour\n: suite"},
                    Case{"", ""}));

}  // namespace
}  // namespace ulo::french_typography
