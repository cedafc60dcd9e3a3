/*
 * Pins the text that goes into a desktop entry: the quoting of a program path for the Exec key,
 * then the whole autostart entry that contains it. A path that cannot be written on such a line
 * makes both functions fail instead of giving a damaged entry.
 */
#include <gtest/gtest.h>

#include "ulo/platform/desktop_entry.hpp"

namespace ulo::platform {
namespace {

struct ExecCase {
  const char* name;
  std::string_view argument;
  std::string expected;  // the Exec value as written in the file
};

class ExecArgument : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgument, QuotesWhatTheLauncherWouldSplitOrExpand) {
  EXPECT_EQ(exec_argument(GetParam().argument).value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecArgument,
    ::testing::Values(ExecCase{"plain_path", "/usr/bin/ulo-voice", "/usr/bin/ulo-voice"},
                      ExecCase{"space", "/home/a b/ulo-voice", R"("/home/a b/ulo-voice")"},
                      ExecCase{"percent_is_doubled", "/opt/100%/ulo-voice", "/opt/100%%/ulo-voice"},
                      ExecCase{"dollar_and_backquote", "/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`")"},
                      ExecCase{"quote_and_backslash", R"(/x/"a\b)", R"("/x/\\"a\\\\b")"},
                      ExecCase{"accented", "/home/élodie/ulo-voice", "/home/élodie/ulo-voice"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line feed would end the Exec line and let the rest of the path be read as another key.
TEST(ExecArgumentRefuses, ControlCharacters) {
  EXPECT_FALSE(exec_argument("/tmp/a\nb").has_value());
  EXPECT_FALSE(autostart_entry("/tmp/a\tb").has_value());
}

TEST(AutostartEntry, StartsTheProgramAtLogin) {
  EXPECT_EQ(autostart_entry("/home/a b/bin/ulo-voice").value(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Aurelo\n"
            "Comment=Dictée vocale\n"
            "Exec=\"/home/a b/bin/ulo-voice\"\n"
            "Icon=com.quenlar.voice\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

}  // namespace
}  // namespace ulo::platform
