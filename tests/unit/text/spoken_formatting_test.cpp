/*
 * Checks how apply turns spoken commands such as "virgule" or "à la ligne" into marks and line
 * breaks, and leaves the same words alone when they are part of the sentence. The first three
 * tables share one pair of tests, so each row is checked for its written form and for a second
 * pass over it. The last suite puts itn::normalize and snippets::expand in front of apply, because
 * the digits, addresses and names they write change the words that surround a command.
 */
#include "ulo/text/spoken_formatting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/itn.hpp"
#include "ulo/snippets.hpp"

namespace ulo::spoken_formatting {
namespace {

struct Case {
  std::string dictated;
  std::string written;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.dictated << '"'; }

class SpokenFormatting : public testing::TestWithParam<Case> {};

// Rows that must stay unchanged carry the same text twice, so a word wrongly taken for a command
// shows up as a difference.
TEST_P(SpokenFormatting, WritesTheMarksAndKeepsTheContent) { EXPECT_EQ(apply(GetParam().dictated), GetParam().written); }

// Once written, the marks leave no command behind: a second pass changes nothing.
TEST_P(SpokenFormatting, IsStableOnItsOwnOutput) {
  const auto once = apply(GetParam().dictated);
  EXPECT_EQ(apply(once), once);
}

// Comma, period and ellipsis attach to the word before them, while ? ! : and ; keep a space in
// front. A repeated mark joins the first, as in "!!". The longest command wins, so "point virgule"
// gives one semicolon, not a period and a comma. Commands may follow each other: "deux points à la
// ligne" writes the colon, then the break. The first word gets a capital only if a command was
// written, as does the word after a line break, but not the one after an ellipsis or an opening
// guillemet.
INSTANTIATE_TEST_SUITE_P(
    Commands, SpokenFormatting,
    testing::Values(Case{"Bonjour virgule ça va point d'interrogation", "Bonjour, ça va ?"},
                    Case{"bonjour virgule ça va point d'interrogation à la ligne merci", "Bonjour, ça va ?\nMerci"},
                    Case{"on se voit demain point", "On se voit demain."},
                    Case{"C'est noté point à la ligne à demain", "C'est noté.\nÀ demain"},
                    Case{"Quelle surprise point d'exclamation", "Quelle surprise !"},
                    Case{"voici la liste deux points le pain virgule le lait", "Voici la liste : le pain, le lait"},
                    Case{"Attention deux-points fragile", "Attention : fragile"},
                    Case{"il pleut point-virgule on reste", "Il pleut ; on reste"},
                    Case{"il pleut point virgule on reste", "Il pleut ; on reste"},
                    Case{"je ne sais pas points de suspension peut-être", "Je ne sais pas… peut-être"},
                    Case{"Cher Paul virgule nouveau paragraphe merci pour tout", "Cher Paul,\n\nMerci pour tout"},
                    Case{"il a dit ouvrez les guillemets bonjour fermez les guillemets point",
                         "Il a dit « bonjour »."},
                    Case{"rendez-vous jeudi ouvrez la parenthèse ou vendredi fermez la parenthèse point",
                         "Rendez-vous jeudi (ou vendredi)."},
                    Case{"Ça va point d’interrogation", "Ça va ?"},
                    // A line break needs no sentence end before it; the next line starts with a capital.
                    Case{"Bonjour Paul à la ligne je t'écris", "Bonjour Paul\nJe t'écris"},
                    Case{"les courses deux points à la ligne du pain à la ligne des œufs",
                         "Les courses :\nDu pain\nDes œufs"},
                    Case{"Génial point d'exclamation point d'exclamation", "Génial !!"}));

// The recogniser's own punctuation around a command gives way to the dictated mark.
INSTANTIATE_TEST_SUITE_P(
    RecogniserPunctuation, SpokenFormatting,
    testing::Values(Case{"Bonjour, virgule, ça va, point d'interrogation.", "Bonjour, ça va ?"},
                    Case{"On se voit demain point. Merci.", "On se voit demain. Merci."},
                    Case{"Rendez-vous chez Paul point Marie viendra aussi", "Rendez-vous chez Paul. Marie viendra aussi"},
                    Case{"Merci, à la ligne. Paul", "Merci,\nPaul"},
                    Case{"Ouvrez les guillemets, c'est parfait, fermez les guillemets, a-t-il dit.",
                         "« c'est parfait », a-t-il dit."}));

// Words that look like commands but are what the user says.
INSTANTIATE_TEST_SUITE_P(
    Content, SpokenFormatting,
    testing::Values(Case{"bonjour à tous", "bonjour à tous"}, Case{"la virgule est mal placée", "la virgule est mal placée"},
                    Case{"il manque un point d'interrogation", "il manque un point d'interrogation"},
                    Case{"deux virgule cinq", "deux virgule cinq"}, Case{"2 virgule 5", "2 virgule 5"},
                    Case{"zéro virgule trois", "zéro virgule trois"}, Case{"trois point cinq", "trois point cinq"},
                    Case{"trois point fr", "trois point fr"}, Case{"c'est un point de vue", "c'est un point de vue"},
                    Case{"il a marqué un point", "il a marqué un point"},
                    Case{"la viande est à point", "la viande est à point"},
                    Case{"un point, c'est tout", "un point, c'est tout"},
                    Case{"les deux points sont alignés", "les deux points sont alignés"},
                    Case{"il a marqué deux points", "il a marqué deux points"},
                    Case{"il a deux points d'avance", "il a deux points d'avance"},
                    Case{"vingt-deux points", "vingt-deux points"},
                    Case{"regarde à la ligne trois", "regarde à la ligne trois"},
                    Case{"on s'arrête à la ligne d'arrivée", "on s'arrête à la ligne d'arrivée"},
                    Case{"départ à la ligne de départ", "départ à la ligne de départ"},
                    Case{"le bug est à la ligne du dessous", "le bug est à la ligne du dessous"},
                    Case{"un nouveau paragraphe commence", "un nouveau paragraphe commence"},
                    Case{"un nombre à virgule flottante", "un nombre à virgule flottante"},
                    Case{"Jean point Dupont@exemple.fr", "Jean point Dupont@exemple.fr"},
                    Case{"des points de suspension", "des points de suspension"},
                    Case{"le point-virgule est rare", "le point-virgule est rare"},
                    Case{"le point virgule est rare", "le point virgule est rare"},
                    Case{"il faut un retour à la ligne", "il faut un retour à la ligne"},
                    Case{"Bonjour, ça va ?", "Bonjour, ça va ?"}));

// The steps as a dictation runs them: normalisation, snippets, then the commands.
std::string after_the_text_steps(const std::string& dictated) {
  // Id, trigger and expansion, in that order.
  const std::vector<Snippet> snippets{{"1", "ma signature", "Jean Dupont"}};
  // expand takes a clock even though this snippet has no placeholder, so the hour has no effect on
  // the result.
  const auto noon = [] { return snippets::LocalTime{2026, 3, 5, 12, 0}; };
  // The innermost call runs first, and the order matters. In "exemple point fr point" normalize
  // has to join exemple.fr before apply looks for commands, so that only the last "point" is left
  // to become a period. Snippets are expanded before apply too, so their text is already in place
  // when the marks and breaks are written.
  return apply(snippets::expand(itn::normalize(dictated), snippets, std::nullopt, noon));
}

// A class of its own, because rows added to SpokenFormatting would also run against apply alone.
// "trois point fr" is expected unchanged there and as trois.fr here.
class AfterTheTextSteps : public testing::TestWithParam<Case> {};

TEST_P(AfterTheTextSteps, WritesTheMarks) { EXPECT_EQ(after_the_text_steps(GetParam().dictated), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(
    Steps, AfterTheTextSteps,
    testing::Values(Case{"ça fait vingt euros point", "Ça fait 20 €."},
                    Case{"deux virgule cinq pour cent", "deux virgule cinq pour cent"},
                    Case{"écris à jean arobase exemple point fr point", "Écris à jean@exemple.fr."},
                    Case{"jean point dupont arobase exemple point fr", "jean point dupont@exemple.fr"},
                    Case{"Jean point Dupont arobase exemple point fr", "Jean point Dupont@exemple.fr"},
                    Case{"trois point fr", "trois.fr"},
                    Case{"mon site c'est exemple point com point à la ligne merci", "Mon site c'est exemple.com.\nMerci"},
                    Case{"en mille neuf cent quatre-vingt-dix virgule tout a changé", "En 1990, tout a changé"},
                    Case{"merci virgule à la ligne ma signature", "Merci,\nJean Dupont"}));

}  // namespace
}  // namespace ulo::spoken_formatting
