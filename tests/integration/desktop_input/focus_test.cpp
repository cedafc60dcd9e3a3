// The focused application as the dictation sees it (identifier, name,
// window), the own-focus test, and giving the focus back to a window.

#include <unistd.h>

#include "application_ids.hpp"
#include "desktop_fixture.hpp"
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xutil.h>
#include "ulo/platform/linux/x11_input.hpp"

namespace ulo::test {
namespace {

class FocusTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(temp_.path() / "data/applications/example");
    std::ofstream(temp_.path() / "data/applications/example/Target.desktop")
        << "[Desktop Entry]\nType=Application\nName=Cible de test\nExec=true\nStartupWMClass=UloTarget\n"
           "[Desktop Action New]\nName=Autre nom\n";
    saved_data_home_ = std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
    setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    auto made = platform::make_x11_input(display_name());
    ASSERT_TRUE(made) << made.error();
    input_ = std::move(*made);
  }
  void TearDown() override {
    input_.reset();
    if (saved_data_home_) {
      setenv("XDG_DATA_HOME", saved_data_home_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    DesktopTest::TearDown();
  }

  std::optional<std::string> saved_data_home_;
  std::unique_ptr<platform::DesktopInput> input_;
};

TEST_F(FocusTest, FocusedApplicationIsIdentifiedByItsDesktopFile) {
  const auto target = open_text_window("UloTarget");
  const auto app = input_->frontmost_application();
  ASSERT_TRUE(app);
  EXPECT_EQ(*app, (platform::FocusedApp{"example-Target", "Cible de test", target.window}));
  EXPECT_FALSE(input_->own_application_focused());
}

TEST_F(FocusTest, ProfileApplicationsGetTheProfilesIdentifier) {
  const auto target = open_text_window("Slack");
  const auto app = input_->frontmost_application();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->bundle_id, "com.tinyspeck.slackmacgap");
  EXPECT_EQ(app->window, target.window);
}

TEST_F(FocusTest, FocusReturnsToTheRememberedWindow) {
  const auto first = open_text_window("UloTarget");
  const auto origin = input_->frontmost_application();
  ASSERT_TRUE(origin);
  const auto second = open_text_window("Other");
  ASSERT_EQ(active_window(), second.window);
  ASSERT_TRUE(input_->activate(*origin));
  EXPECT_TRUE(eventually([&] { return active_window() == first.window; }, 1500ms));
}

TEST_F(FocusTest, ReturningToAClosedWindowIsAnError) {
  const auto target = open_text_window("UloTarget");
  const auto origin = input_->frontmost_application();
  ASSERT_TRUE(origin);
  display_->stop(target.pid);
  EXPECT_TRUE(eventually([&] { return !input_->activate(*origin); }));
  EXPECT_FALSE(input_->activate(platform::FocusedApp{"org.example.None", "None", 0}));
}

TEST_F(FocusTest, OwnWindowIsRecognised) {
  // A window of this very process, as the settings window would be.
  Display* own = XOpenDisplay(display_name().c_str());
  ASSERT_NE(own, nullptr);
  const Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 200, 100, 0, 0, 0);
  XClassHint hint{const_cast<char*>("ulo-voice"), const_cast<char*>("Ulo-voice")};
  XSetClassHint(own, window, &hint);
  const long pid = getpid();
  XChangeProperty(own, window, XInternAtom(own, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(own, window, &hints);
  XMapWindow(own, window);
  XSync(own, False);
  // Openbox may leave a bare new window unfocused: ask for it as a pager would.
  ASSERT_TRUE(eventually([&] {
    (void)input_->activate(platform::FocusedApp{"ulo-voice", "Ulo-voice", window});
    return display_->active_window() == window;
  }));
  EXPECT_TRUE(input_->own_application_focused());
  XCloseDisplay(own);
}

struct IdentityCase {
  std::string instance, window_class;
  std::optional<std::string> gtk_id;
  std::string id, name;
};

TEST(ApplicationIdentity, WindowClassesMapToIdentifiers) {
  const std::vector<platform::x11::DesktopEntry> entries{
      {"org.gnome.TextEditor", "Éditeur de texte", ""},
      {"firefox-esr", "Firefox ESR", "firefox-esr"},
      {"code", "Visual Studio Code", "Code"},
      {"org.mozilla.Thunderbird", "Thunderbird", "thunderbird"},
  };
  const std::vector<IdentityCase> cases{
      {"gnome-text-editor", "Gnome-text-editor", "org.gnome.TextEditor", "org.gnome.TextEditor", "Éditeur de texte"},
      {"Navigator", "firefox-esr", std::nullopt, "firefox-esr", "Firefox ESR"},
      {"code", "Code", std::nullopt, "com.microsoft.VSCode", "Visual Studio Code"},
      {"Mail", "thunderbird", std::nullopt, "com.apple.mail", "Thunderbird"},
      {"slack", "Slack", std::nullopt, "com.tinyspeck.slackmacgap", "Slack"},
      {"cursor", "Cursor", std::nullopt, "com.todesktop.230313mzl4w4u92", "Cursor"},
      {"telegram-desktop", "TelegramDesktop", std::nullopt, "com.apple.MobileSMS", "Telegram"},
      {"obsidian", "obsidian", std::nullopt, "com.apple.Notes", "Obsidian"},
      {"someapp", "SomeApp", std::nullopt, "SomeApp", "SomeApp"},
      {"org.example.Unlisted", "Unlisted", "org.example.Unlisted", "org.example.Unlisted", "Unlisted"},
  };
  for (const auto& c : cases) {
    const auto identity = platform::x11::identify_application({c.instance, c.window_class}, c.gtk_id, entries);
    EXPECT_EQ(identity.id, c.id) << c.window_class;
    EXPECT_EQ(identity.name, c.name) << c.window_class;
  }
}

TEST(ApplicationIdentity, TerminalsAreRecognisedByWindowClass) {
  EXPECT_TRUE(platform::x11::is_terminal({"xterm", "XTerm"}));
  EXPECT_TRUE(platform::x11::is_terminal({"gnome-terminal-server", "Gnome-terminal"}));
  EXPECT_TRUE(platform::x11::is_terminal({"konsole", "konsole"}));
  EXPECT_FALSE(platform::x11::is_terminal({"gedit", "Gedit"}));
}

}  // namespace
}  // namespace ulo::test
