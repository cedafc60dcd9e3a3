/*
 * Checks which text steps plan_for chooses for a set of voice settings, then which apps
 * wants_plain_spaces picks out. Each row of the table is copied into a fresh VoiceSettings and the
 * resulting Plan is compared as a whole. The two parts meet in the third flag of the plan, which
 * is false for the terminal and the code editor in the table even though typography is switched
 * on.
 */
#include "ulo/text/french_text_plan.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ulo/text/plain_space_apps.hpp"

namespace ulo::french_text {
namespace {

struct Case {
  std::string language;
  SpokenFormatting mode;
  bool typography;
  bool correction_runs;
  std::optional<std::string> app;
  Plan plan;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.language << (c.correction_runs ? " corrected" : " uncorrected") << " in " << c.app.value_or("nothing");
}

class PlanFor : public testing::TestWithParam<Case> {};

TEST_P(PlanFor, ChoosesTheSteps) {
  const auto& c = GetParam();
  VoiceSettings settings;
  settings.language = c.language;
  settings.spoken_formatting = c.mode;
  settings.french_typography = c.typography;
  // An absent app must reach plan_for as nullopt, not as an empty name. The view points into c,
  // which outlives the call.
  const auto app = c.app ? std::optional<std::string_view>(*c.app) : std::nullopt;
  EXPECT_EQ(plan_for(settings, c.correction_runs, app), c.plan);
}

using enum SpokenFormatting;

// Only French rows get a step: "auto" counts as not French, so its plan is empty even in automatic
// mode. With "on", the first flag stays true although the correction runs.
INSTANTIATE_TEST_SUITE_P(
    Settings, PlanFor,
    testing::Values(Case{"fr-FR", automatic, true, false, "UloTarget", {true, true, true}},
                    // The correction rewrites the text: "auto" keeps the commands for a failed one only.
                    Case{"fr-FR", automatic, true, true, "UloTarget", {false, true, true}},
                    Case{"fr-CA", on, true, true, std::nullopt, {true, true, true}},
                    Case{"fr-FR", off, false, false, "UloTarget", {false, false, false}},
                    Case{"fr-FR", automatic, true, false, "XTerm", {true, true, false}},
                    Case{"fr-FR", on, true, false, "com.microsoft.VSCode", {true, true, false}},
                    Case{"en-US", on, true, false, "UloTarget", {false, false, false}},
                    Case{"auto", automatic, true, false, "UloTarget", {false, false, false}}));

TEST(WantsPlainSpaces, TerminalsAndCodeEditorsOnly) {
  for (const auto* app : {"com.apple.Terminal", "org.gnome.Terminal", "XTerm", "debian-xterm", "jetbrains-idea",
                          "com.jetbrains.pycharm", "com.todesktop.230313mzl4w4u92", "org.kde.konsole"}) {
    EXPECT_TRUE(text::wants_plain_spaces(app)) << app;
  }
  // Sharing the org.gnome prefix with the terminal above is not enough, and an empty name counts
  // as an ordinary app.
  for (const auto* app : {"com.apple.mail", "UloTarget", "org.gnome.TextEditor", "com.tinyspeck.slackmacgap", ""}) {
    EXPECT_FALSE(text::wants_plain_spaces(app)) << app;
  }
}

}  // namespace
}  // namespace ulo::french_text
