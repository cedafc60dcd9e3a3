// Shortcuts as the desktop portal is asked to bind them: what the XDG
// shortcuts form can write (lone modifiers included), and no suggestion
// where it cannot.

#include <gtest/gtest.h>

#include "shortcut_trigger.hpp"

namespace ulo::platform::portal {
namespace {

TEST(PreferredTrigger, WritesWhatTheFormCanNameAndNothingElse) {
  struct Case {
    const char* shortcut;
    std::optional<std::string> trigger;
  };
  const Case cases[] = {
      {"Control+Alt+KeyD", "CTRL+ALT+d"},
      {"Super+Shift+KeyV", "SHIFT+LOGO+v"},
      {"F13", "F13"},
      {"Control+F24", "CTRL+F24"},
      {"Alt+Digit0", "ALT+0"},
      {"Control+Space", "CTRL+space"},
      {"Control+Alt+PageDown", "CTRL+ALT+Page_Down"},
      {"Super+Quote", "LOGO+apostrophe"},
      // Lone modifiers (the default right Alt) by their key symbols.
      {"AltRight", "Alt_R"},
      {"ControlLeft", "Control_L"},
      {"MetaRight", "Super_R"},
      // Keys the form has no name for here.
      {"Control+NumpadEnter", std::nullopt},
      {"Control+IntlBackslash", std::nullopt},
  };
  for (const auto& [text, trigger] : cases) {
    const auto shortcut = parse_shortcut(text);
    ASSERT_TRUE(shortcut) << text << ": " << shortcut.error();
    EXPECT_EQ(preferred_trigger(*shortcut), trigger) << text;
  }
}

}  // namespace
}  // namespace ulo::platform::portal
