// Command mode copies the selection while the user still holds its shortcut.
// Whatever key the settings offer for it — a lone modifier watched in the raw
// key stream or a grabbed key or combination — the copy chord must reach the
// focused window, and the shortcut's press and release must still be seen.

#include <X11/keysym.h>

#include <mutex>
#include <vector>

#include "desktop_fixture.hpp"
#include "key_codes.hpp"
#include "ulo/platform/linux/x11_input.hpp"

namespace ulo::test {
namespace {

using platform::KeyState;

class CommandKeysTest : public DesktopInputTest {
 protected:
  void SetUp() override {
    DesktopInputTest::SetUp();
    if (IsSkipped()) return;
    auto made = platform::make_x11_hotkeys(display_name());
    ASSERT_TRUE(made) << made.error();
    hotkeys_ = std::move(*made);
  }
  void TearDown() override {
    hotkeys_.reset();
    DesktopInputTest::TearDown();
  }

  std::vector<KeyState> states() {
    std::lock_guard lock(mutex_);
    return states_;
  }

  std::unique_ptr<platform::HotkeyService> hotkeys_;
  std::mutex mutex_;
  std::vector<KeyState> states_;
};

struct CommandKey {
  std::string shortcut;
  std::vector<std::string> keys;  // physical keys, pressed in this order, released in reverse
};

TEST_F(CommandKeysTest, TheSelectionIsCopiedWhileEveryOfferedCommandKeyIsHeld) {
  const std::vector<CommandKey> offered{
      {"AltLeft", {"AltLeft"}},
      {"ControlLeft", {"ControlLeft"}},
      {"F17", {"F17"}},
      {"Super+Shift+KeyK", {"MetaLeft", "ShiftLeft", "KeyK"}},
      {"Super+Alt+KeyK", {"MetaLeft", "AltLeft", "KeyK"}},
  };
  const auto target = open_text_window();
  ASSERT_TRUE(input_->type_text("choisi", 0));
  ASSERT_TRUE(eventually([&] { return target.text() == "choisi"; }));
  select_all();
  for (const auto& key : offered) {
    SCOPED_TRACE(key.shortcut);
    {
      std::lock_guard lock(mutex_);
      states_.clear();
    }
    ASSERT_TRUE(hotkeys_->unregister_all());
    const auto registered = hotkeys_->register_shortcut(*parse_shortcut(key.shortcut), [this](KeyState state) {
      std::lock_guard lock(mutex_);
      states_.push_back(state);
    });
    ASSERT_TRUE(registered) << registered.error();
    std::vector<KeyCode> codes;
    for (const auto& name : key.keys) {
      const auto code = platform::x11::keycode_for(user_, name);
      ASSERT_TRUE(code) << name;
      codes.push_back(*code);
    }
    for (const KeyCode code : codes) user_keycode(code, true);
    ASSERT_TRUE(eventually([&] { return states() == std::vector{KeyState::pressed}; }));

    ASSERT_TRUE(input_->set_clipboard_text("__sentinel__"));
    ASSERT_TRUE(input_->send_copy_chord());
    EXPECT_TRUE(eventually([&] {
      const auto text = input_->clipboard_text();
      return text && *text == std::optional<std::string>("choisi");
    })) << "the copy chord did not reach the focused window";

    for (auto code = codes.rbegin(); code != codes.rend(); ++code) user_keycode(*code, false);
    EXPECT_TRUE(eventually([&] { return states() == std::vector{KeyState::pressed, KeyState::released}; }));
    EXPECT_EQ(target.text(), "choisi");
  }
}

}  // namespace
}  // namespace ulo::test
