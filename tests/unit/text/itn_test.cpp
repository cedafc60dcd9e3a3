/*
 * Checks how normalize rewrites dictated French into written form: amounts, years, addresses and
 * telephone numbers, with everything else passed through. One test serves every table, so a row
 * only has to give the dictated text and the full expected text. The rows that stay unchanged
 * matter as much as the others, since they mark where a reading has to stop, such as a comma
 * inside a number.
 */
#include "ulo/itn.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ulo::itn {
namespace {

struct Case {
  std::string dictated;
  std::string written;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.dictated << '"'; }

class Normalize : public testing::TestWithParam<Case> {};

TEST_P(Normalize, WritesTheExpectedForm) { EXPECT_EQ(normalize(GetParam().dictated), GetParam().written); }

// Number words turn into digits here only when a unit follows, so "vingt-cinq" alone stays. A
// number after the unit is read as cents: "cinq euros cinq" is 5 and 5 hundredths, padded to 5,05.
// In "dix euros vingt euros" the second number has its own unit and starts a new amount, and
// "cent" is too large for cents. In "1234 567" the first group has four digits, so the groups are
// not joined. A leading zero or a twenty-digit number leaves the text as dictated.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Normalize,
    testing::Values(Case{"vingt-cinq", "vingt-cinq"}, Case{"vingt-cinq pour cent", "25 %"},
                    Case{"trois cents euros", "300 €"}, Case{"mille deux cents euros", "1 200 €"},
                    Case{"cinq euros cinquante", "5,50 €"}, Case{"cinq euros et cinquante centimes", "5,50 €"},
                    Case{"cinq euros cinq", "5,05 €"}, Case{"dix euros vingt euros", "10 € 20 €"},
                    Case{"1000 euros", "1 000 €"}, Case{"12 345 dollars", "12 345 $"},
                    Case{"1234 567 dollars", "1234 567 $"}, Case{"1 000 000 euros", "1 000 000 €"},
                    Case{"soixante-dix-sept pourcents", "77 %"}, Case{"quatre-vingt-dix-neuf euros", "99 €"},
                    Case{"quatre-vingts euros", "80 €"}, Case{"soixante et onze euros", "71 €"},
                    Case{"vingt et un dollars", "21 $"}, Case{"deux millions trois cent mille euros", "2 300 000 €"},
                    Case{"zero euro", "0 €"}, Case{"cinq euros vingt centimes de plus", "5,20 € de plus"},
                    Case{"cinq euros et demi", "5 € et demi"}, Case{"cinq euros cent", "5 € cent"},
                    Case{"05 euros", "05 euros"}, Case{"Trente Euros", "30 €"},
                    Case{"99999999999999999999 euros", "99999999999999999999 euros"}));

// A number never spans anything but spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(Runs, Normalize,
                         testing::Values(Case{"trois, euros", "trois, euros"}, Case{"trois. Euros", "trois. Euros"},
                                         Case{"cinq euros\ncinquante", "5 €\ncinquante"},
                                         Case{"vingt-cinq pour\tcent", "vingt-cinq pour\tcent"},
                                         Case{"cinq  euros", "5 €"}, Case{"  vingt euros !\n", "  20 € !\n"},
                                         Case{"deux virgule cinq pour cent", "deux virgule cinq pour cent"},
                                         Case{"virgule, cinq euros", "virgule, 5 €"},
                                         Case{"virgule cinq euros", "virgule cinq euros"}));

// With no unit, a number is written in digits only when it reads as a year: 1910, 1990, 2001 and
// 2026 are, while 1800, 2000 and 2100 stay words. The whole number has to be read first:
// "soixante-douze mille neuf cent soixante et un" is 72 961, and converting its tail alone would
// leave a stray 1961. A comma ends the number before it, so "en deux, mille neuf cent dix" does
// give 1910.
INSTANTIATE_TEST_SUITE_P(Years, Normalize,
                         testing::Values(Case{"deux mille vingt-six", "2026"},
                                         Case{"mille neuf cent quatre-vingt-dix", "1990"},
                                         Case{"deux mille", "deux mille"}, Case{"deux mille cent", "deux mille cent"},
                                         Case{"mille huit cents", "mille huit cents"},
                                         Case{"en deux mille un.", "en 2001."},
                                         Case{"soixante-douze mille neuf cent soixante et un",
                                              "soixante-douze mille neuf cent soixante et un"},
                                         Case{"72 mille neuf cent quatre-vingt-dix", "72 mille neuf cent quatre-vingt-dix"},
                                         Case{"quatre-vingts mille neuf cent dix", "quatre-vingts mille neuf cent dix"},
                                         Case{"en deux, mille neuf cent dix", "en deux, 1910"}));

INSTANTIATE_TEST_SUITE_P(
    Addresses, Normalize,
    testing::Values(Case{"Jean arobase exemple point fr", "Jean@exemple.fr"},
                    Case{"jean point dupont arobase exemple point fr", "jean point dupont@exemple.fr"},
                    Case{"exemple point fr", "exemple.fr"}, Case{"le point com", "le point com"},
                    Case{"exemple point fr point test", "exemple.fr point test"},
                    Case{"mail point exemple point co point uk", "mail.exemple.co point uk"},
                    Case{"écris à arobase demain", "écris à @ demain"}, Case{"même point fr", "même.fr"},
                    Case{"x point fr", "x point fr"}, Case{"Jean arobase le point fr", "Jean@le.fr"},
                    Case{"exemple point com, merci", "exemple.com, merci"},
                    Case{"exemple. point com", "exemple. point com"}));

// Ten digits that start with 0 are written in pairs, whether they come as digits, words or a mix:
// "zero six douze" gives 0, 6 and 12, hence 06 12. An eleventh digit, a comma inside the run or a
// word such as "cent" leaves the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Telephone, Normalize,
    testing::Values(Case{"0612345678", "06 12 34 56 78"}, Case{"06-12-34-56-78", "06 12 34 56 78"},
                    Case{"06 12 34 56 78", "06 12 34 56 78"},
                    Case{"zero six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
                    Case{"appelle le zero six 12 34 56 78 demain", "appelle le 06 12 34 56 78 demain"},
                    Case{"06 12 34 56 789", "06 12 34 56 789"}, Case{"16 12 34 56 78", "16 12 34 56 78"},
                    Case{"06 12, 34 56 78", "06 12, 34 56 78"}, Case{"zero six cent douze", "zero six cent douze"},
                    Case{"virgule 06 12 34 56 78", "virgule 06 12 34 56 78"}));

// The number word is "zero" without an accent: "zero euro" becomes 0 €, while "zéro euro" passes
// through. "l'an" in front does not turn "deux mille" into digits.
INSTANTIATE_TEST_SUITE_P(Untouched, Normalize,
                         testing::Values(Case{"", ""}, Case{" ,.;\n", " ,.;\n"}, Case{"zéro euro", "zéro euro"},
                                         Case{"Bonjour à tous", "Bonjour à tous"},
                                         Case{"l'an deux mille", "l'an deux mille"}));

// Ill-formed bytes come out as U+FFFD, the rest of the text is still read.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, Normalize,
                         testing::Values(Case{"cinq euros \xff", "5 € \xef\xbf\xbd"},
                                         Case{"\xc3 vingt euros", "\xef\xbf\xbd 20 €"},
                                         Case{"a\xe2\x82", "a\xef\xbf\xbd"}));

}  // namespace
}  // namespace ulo::itn
