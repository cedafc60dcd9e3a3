#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ulo/shortcut.hpp"

namespace ulo {
namespace {

struct Accepted {
  std::string text;
  std::uint8_t modifiers;
  std::string code;
};

class ShortcutAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(ShortcutAccepted, Parses) {
  const auto parsed = parse_shortcut(GetParam().text);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(parsed->modifiers, GetParam().modifiers);
  EXPECT_EQ(parsed->code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcut, ShortcutAccepted,
    testing::Values(Accepted{"AltRight", 0, "AltRight"}, Accepted{"AltLeft", 0, "AltLeft"},
                    Accepted{"ControlLeft", 0, "ControlLeft"}, Accepted{"ShiftRight", 0, "ShiftRight"},
                    Accepted{"MetaLeft", 0, "MetaLeft"}, Accepted{"F17", 0, "F17"}, Accepted{"F18", 0, "F18"},
                    Accepted{"F19", 0, "F19"},
                    Accepted{"Super+Shift+KeyV", modifier_super | modifier_shift, "KeyV"},
                    Accepted{"Super+Alt+KeyD", modifier_super | modifier_alt, "KeyD"},
                    Accepted{"Ctrl+Digit5", modifier_control, "Digit5"},
                    Accepted{"Control+Option+Semicolon", modifier_control | modifier_alt, "Semicolon"},
                    Accepted{"Command+Space", modifier_super, "Space"},
                    Accepted{"Meta+shift+Slash", modifier_super | modifier_shift, "Slash"}));

struct Refused {
  std::string text;
  std::string error;
};

class ShortcutRefused : public testing::TestWithParam<Refused> {};

TEST_P(ShortcutRefused, DescribesTheProblem) {
  const auto parsed = parse_shortcut(GetParam().text);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcut, ShortcutRefused,
    testing::Values(Refused{"", "empty shortcut"}, Refused{"Control", "missing key after modifier `Control`"},
                    Refused{"Control+", "missing key after `Control+`"},
                    Refused{"+KeyA", "empty name in `+KeyA`"}, Refused{"Hyper+KeyA", "unknown modifier `Hyper`"},
                    Refused{"KeyA+Shift", "the key `KeyA` must come last"},
                    Refused{"Shift+Shift+KeyA", "modifier `Shift` given twice"},
                    Refused{"Ctrl+Control+KeyA", "modifier `Control` given twice"},
                    Refused{"altright", "unknown key code `altright`"}, Refused{"F25", "unknown key code `F25`"},
                    Refused{"F0", "unknown key code `F0`"}, Refused{"Super+v", "unknown key code `v`"},
                    Refused{"Alt Right", "unknown key code `Alt Right`"}));

}  // namespace
}  // namespace ulo

namespace ulo {
namespace {

TEST(Shortcut, KeysThatTypeAreRefusedAloneOrWithShiftOnly) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"KeyA", true},        {"Digit5", true},         {"Space", true},        {"Enter", true},
      {"Semicolon", true},   {"Numpad7", true},        {"NumpadEnter", true},  {"ArrowLeft", true},
      {"Escape", true},      {"Backspace", true},      {"IntlBackslash", true}, {"Shift+KeyA", true},
      {"Super+Space", false}, {"Alt+Enter", false},    {"AltRight", false},    {"ControlLeft", false},
      {"F18", false},        {"F1", false},            {"Pause", false},       {"MediaPlayPause", false},
      {"Shift+F5", false},   {"Control+Shift+KeyA", false}, {"Shift+Space", true},
  };
  for (const auto& [text, refused] : cases) {
    const auto parsed = parse_shortcut(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(blocks_typing(*parsed), refused) << text;
  }
}

}  // namespace
}  // namespace ulo
