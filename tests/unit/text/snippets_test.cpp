/*
 * Checks how expand replaces spoken triggers in a text with their stored expansions and fills in
 * the placeholders those contain. The tables run through one test with a fixed clock, so dates and
 * times have a known result. The last two tests leave the tables: one counts how often the clock
 * is read, the other calls the date and time formatters directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/snippets.hpp"

namespace ulo::snippets {
namespace {

// The day, hour and minute have one digit each, so the tables show which are padded: the day stays
// 5, the time becomes 09:07.
LocalTime fixed_now() { return {2026, 3, 5, 9, 7}; }

Snippet snippet(std::string trigger, std::string expansion) { return {"id-" + trigger, trigger, expansion}; }

struct Case {
  std::vector<Snippet> snippets;
  std::string text;
  std::string expanded;
  // Last and defaulted, so that rows which leave it out run with no focused app.
  std::optional<std::string> focused_app = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Expand : public testing::TestWithParam<Case> {};

TEST_P(Expand, ReplacesWholeTriggers) {
  const auto& c = GetParam();
  const auto app = c.focused_app ? std::optional<std::string_view>(*c.focused_app) : std::nullopt;
  EXPECT_EQ(expand(c.text, c.snippets, app, fixed_now), c.expanded);
}

// Letters, digits, apostrophes, hyphens and underscores next to a trigger all prevent a match. In
// "aaa" each "aa" touches another letter, so nothing is replaced. Letter case is ignored but
// accents are not: CAFÉ matches café, cafe does not. Blank and empty triggers are skipped, or they
// would match between words.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Expand,
    testing::Values(Case{{snippet("ma signature", "Cordialement, Jean")}, "Ma signature.", "Cordialement, Jean."},
                    Case{{snippet("sig", "Jean")}, "sig, merci", "Jean, merci"},
                    Case{{snippet("sig", "Jean")}, "signature", "signature"},
                    Case{{snippet("sig", "Jean")}, "l'sig sig-1 sig_2 2sig", "l'sig sig-1 sig_2 2sig"},
                    Case{{snippet("sig", "Jean")}, "(sig) SIG\nsig", "(Jean) Jean\nJean"},
                    Case{{snippet("sig", "Jean")}, "élsig sigé sig", "élsig sigé Jean"},
                    Case{{snippet("café", "Coffee")}, "cafe CAFÉ", "cafe Coffee"},
                    Case{{snippet("aa", "X")}, "aaa aa", "aaa X"},
                    Case{{snippet(" ", "X"), snippet("", "Y")}, "a b", "a b"}));

// Longer triggers go first, whatever the list order; otherwise "adr" would turn "adr pro" into "1
// rue X pro". In the last row the pass for "def" is over by the time "abc" writes "def", so it
// stays.
INSTANTIATE_TEST_SUITE_P(
    Order, Expand,
    testing::Values(Case{{snippet("adr", "1 rue X"), snippet("adr pro", "2 rue Y")}, "adr pro", "2 rue Y"},
                    Case{{snippet("adr", "1 rue X"), snippet("adr pro", "2 rue Y")}, "adr, adr pro", "1 rue X, 2 rue Y"},
                    // A later, shorter trigger scans what earlier ones wrote.
                    Case{{snippet("bonjour", "salut sig"), snippet("sig", "Jean")}, "bonjour", "salut Jean"},
                    // A snippet never rescans its own replacement.
                    Case{{snippet("sig", "sig sig")}, "sig", "sig sig"},
                    // Equal lengths keep the list order.
                    Case{{snippet("abc", "def"), snippet("def", "ghi")}, "abc", "ghi"},
                    Case{{snippet("def", "ghi"), snippet("abc", "def")}, "abc", "def"}));

// Without a focused app the placeholder becomes empty text and the space before it remains. An
// unknown or unclosed placeholder is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, Expand,
    testing::Values(Case{{snippet("date", "{{date}}")}, "date", "5 March 2026"},
                    Case{{snippet("heure", "il est {{time}}")}, "heure", "il est 09:07"},
                    Case{{snippet("ici", "depuis {{focusedApp}}")}, "ici", "depuis Slack", "Slack"},
                    Case{{snippet("ici", "depuis {{focusedApp}}")}, "ici", "depuis "},
                    Case{{snippet("x", "{{unknown}} {{date")}, "x", "{{unknown}} {{date"},
                    Case{{snippet("d", "{{date}}/{{date}}")}, "d", "5 March 2026/5 March 2026"}));

INSTANTIATE_TEST_SUITE_P(
    Unchanged, Expand,
    testing::Values(Case{{}, "sig", "sig"}, Case{{snippet("sig", "Jean")}, "", ""},
                    Case{{snippet("sig", "Jean")}, " \n\t", " \n\t"}));

// Characters whose lower case is longer: positions still map to whole characters.
INSTANTIATE_TEST_SUITE_P(
    Unicode, Expand,
    testing::Values(Case{{snippet("i", "X")}, "\u0130 i", "\u0130 X"},
                    Case{{snippet("\u0130stanbul", "IST")}, "\u0130STANBUL i\u0307stanbul", "IST IST"},
                    Case{{snippet("sig", "Jean")}, "sig \xff", "Jean \xef\xbf\xbd"},
                    Case{{snippet("s\xffg", "J\xc3")}, "s\xef\xbf\xbdg", "J\xef\xbf\xbd"}));

TEST(Placeholders, ClockReadOncePerSnippetWithPlaceholders) {
  int reads = 0;
  const Clock counting = [&] {
    ++reads;
    return fixed_now();
  };
  expand("a b c", {snippet("a", "{{time}}"), snippet("b", "plain"), snippet("c", "{{date}} {{time}}")}, std::nullopt,
         counting);
  // One read for "a", none for "b", which has no placeholder, and one for "c" although it has two.
  // Both placeholders of "c" therefore show the same moment.
  EXPECT_EQ(reads, 2);
}

// The minute 5 is padded to 05.
TEST(Placeholders, FormatsDateWithoutLeadingZeroAndTimeWithTwoDigits) {
  EXPECT_EQ(format_date({2026, 12, 25, 0, 0}), "25 December 2026");
  EXPECT_EQ(format_time({2026, 12, 25, 23, 5}), "23:05");
}

}  // namespace
}  // namespace ulo::snippets
