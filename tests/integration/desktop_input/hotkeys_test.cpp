// Global shortcuts on a real X server: presses and releases reach the
// handler once each, AltGr typing cancels a lone Right Alt hold, grabbed
// combinations stay away from the focused window, and a grab another client
// holds is a registration error.

#include <X11/keysym.h>

#include <mutex>
#include <vector>

#include "desktop_fixture.hpp"
#include "key_codes.hpp"
#include "ulo/platform/linux/x11_input.hpp"

namespace ulo::test {
namespace {

using platform::KeyState;

// Collects what the service reports (from its own thread).
class Recorder {
 public:
  platform::HotkeyService::Handler handler() {
    return [this](KeyState state) {
      std::lock_guard lock(mutex_);
      states_.push_back(state);
    };
  }
  std::vector<KeyState> states() {
    std::lock_guard lock(mutex_);
    return states_;
  }

 private:
  std::mutex mutex_;
  std::vector<KeyState> states_;
};

class HotkeysTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    auto made = platform::make_x11_hotkeys(display_name());
    ASSERT_TRUE(made) << made.error();
    hotkeys_ = std::move(*made);
  }
  void TearDown() override {
    hotkeys_.reset();
    DesktopTest::TearDown();
  }

  void register_shortcut(const std::string& text, Recorder& recorder) {
    const auto shortcut = parse_shortcut(text);
    ASSERT_TRUE(shortcut) << shortcut.error();
    const auto registered = hotkeys_->register_shortcut(*shortcut, recorder.handler());
    ASSERT_TRUE(registered) << registered.error();
  }

  std::unique_ptr<platform::HotkeyService> hotkeys_;
};

constexpr KeyCode right_alt = 108;  // RALT on the server's evdev keymap
constexpr KeyCode key_ae10 = 19;    // the key of 0 on US, of à and @ on French

TEST_F(HotkeysTest, HeldRightAltGivesOnePressAndOneRelease) {
  Recorder recorder;
  register_shortcut("AltRight", recorder);
  user_keycode(right_alt, true);
  std::this_thread::sleep_for(1200ms);  // longer than the auto-repeat delay
  EXPECT_EQ(recorder.states(), std::vector{KeyState::pressed});
  user_keycode(right_alt, false);
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 2; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(recorder.states(), (std::vector{KeyState::pressed, KeyState::released}));
}

TEST_F(HotkeysTest, AltGrTypingInterruptsTheHoldAndStillTypes) {
  ASSERT_EQ(display_->run({"setxkbmap", "-layout", "fr"}), 0);
  const auto target = open_text_window();
  Recorder recorder;
  register_shortcut("AltRight", recorder);
  user_keycode(right_alt, true);
  user_keycode(key_ae10, true);
  user_keycode(key_ae10, false);
  user_keycode(right_alt, false);
  EXPECT_TRUE(eventually([&] { return target.text() == "@"; })) << target.text();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(recorder.states(), (std::vector{KeyState::pressed, KeyState::interrupted}));
  // The next plain hold is a shortcut again.
  user_keycode(right_alt, true);
  user_keycode(right_alt, false);
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 4; }));
  EXPECT_EQ(recorder.states().back(), KeyState::released);
}

TEST_F(HotkeysTest, GrabbedCombinationNeverReachesTheFocusedWindow) {
  const auto target = open_text_window();
  Recorder recorder;
  register_shortcut("Shift+KeyK", recorder);
  user_key(XK_Shift_L, true);
  user_key(XK_k, true);
  std::this_thread::sleep_for(1200ms);  // auto-repeat would send more presses
  user_key(XK_k, false);
  user_key(XK_Shift_L, false);
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 2; }));
  // A key the shortcut does not use still reaches the window.
  user_key(XK_x, true);
  user_key(XK_x, false);
  EXPECT_TRUE(eventually([&] { return target.text() == "x"; })) << target.text();
  EXPECT_EQ(recorder.states(), (std::vector{KeyState::pressed, KeyState::released}));
}

TEST_F(HotkeysTest, CombinationHeldByAnotherClientIsARegistrationError) {
  const KeyCode j = XKeysymToKeycode(user_, XK_j);
  XGrabKey(user_, j, ControlMask | Mod1Mask, DefaultRootWindow(user_), False, GrabModeAsync, GrabModeAsync);
  XSync(user_, False);
  // A toolkit opening its display later installs its own error handler (GTK's
  // ignores the errors of connections it does not know).
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto refused = hotkeys_->register_shortcut(*parse_shortcut("Control+Alt+KeyJ"), [](KeyState) {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "`Control+Alt+KeyJ` is already taken by another application");
  // The service goes on working after the refusal.
  Recorder recorder;
  register_shortcut("F18", recorder);
  const KeyCode f18 = *platform::x11::keycode_for(user_, "F18");
  user_keycode(f18, true);
  user_keycode(f18, false);
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 2; }));
}

TEST_F(HotkeysTest, UnregisterAllSilencesEveryShortcut) {
  Recorder recorder;
  register_shortcut("AltRight", recorder);
  register_shortcut("Control+KeyL", recorder);
  ASSERT_TRUE(hotkeys_->unregister_all());
  user_keycode(right_alt, true);
  user_keycode(right_alt, false);
  user_key(XK_Control_L, true);
  user_key(XK_l, true);
  user_key(XK_l, false);
  user_key(XK_Control_L, false);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(recorder.states().empty());
}

TEST_F(HotkeysTest, OwnPasteAndTypingNeverTriggerShortcuts) {
  const auto target = open_text_window();
  Recorder recorder;
  register_shortcut("ControlLeft", recorder);
  register_shortcut("ShiftLeft", recorder);
  auto input = platform::make_x11_input(display_name());
  ASSERT_TRUE(input) << input.error();
  ASSERT_TRUE((*input)->paste_text("collé", {}));
  ASSERT_TRUE(eventually([&] { return target.text() == "collé"; })) << target.text();
  ASSERT_TRUE((*input)->type_text(" tapé É", 0));
  EXPECT_TRUE(eventually([&] { return target.text() == "collé tapé É"; })) << target.text();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(recorder.states().empty());
  // The user's own Left Control still works.
  user_key(XK_Control_L, true);
  user_key(XK_Control_L, false);
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 2; }));
}

// Shortcut keys are physical positions: the same keycode whatever the layout.
TEST_F(HotkeysTest, KeyCodesFollowPhysicalPositions) {
  const std::vector<std::pair<std::string, KeyCode>> cases{
      {"KeyQ", 24}, {"KeyA", 38}, {"KeyZ", 52},    {"KeyM", 58},      {"Digit1", 10},     {"Digit0", 19},
      {"F1", 67},   {"F12", 96},  {"F18", 196},    {"AltRight", 108}, {"MetaLeft", 133},  {"Space", 65},
      {"Numpad5", 84}, {"Backquote", 49}, {"IntlBackslash", 94}, {"ContextMenu", 135}, {"ArrowLeft", 113}};
  for (const auto& layout : {"us", "fr"}) {
    ASSERT_EQ(display_->run({"setxkbmap", "-layout", layout}), 0);
    for (const auto& [code, expected] : cases) {
      const auto key = platform::x11::keycode_for(user_, code);
      ASSERT_TRUE(key) << code << ": " << key.error();
      EXPECT_EQ(*key, expected) << code << " on " << layout;
    }
  }
  EXPECT_FALSE(platform::x11::keycode_for(user_, "Fn"));
}

}  // namespace
}  // namespace ulo::test
