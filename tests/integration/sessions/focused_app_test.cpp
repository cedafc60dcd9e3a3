#include "services/focused_app.hpp"

#include <gtest/gtest.h>

#include "fake_desktop_input.hpp"
#include "runtime/runtime.hpp"
#include "ulo/platform/headless/headless_shell.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;
using platform::FocusedApp;

const FocusedApp mail{"com.apple.mail", "Mail", 7};
const FocusedApp terminal{"org.gnome.Terminal", "Terminal", 9};

struct FocusCase {
  const char* name;
  std::optional<FocusedApp> origin;
  std::optional<FocusedApp> front;
  int polls_until_front;
  std::optional<std::string> activate_error;
  std::size_t activations;
  std::optional<std::string> front_after;
  std::chrono::milliseconds at_least;
};

class FocusReturn : public testing::TestWithParam<FocusCase> {};

TEST_P(FocusReturn, BringsTheOriginBackOrGivesUp) {
  const auto& c = GetParam();
  app::Runtime runtime;
  FakeDesktopInput input;
  input.front = c.front;
  input.polls_until_front = c.polls_until_front;
  input.activate_error = c.activate_error;
  const auto began = std::chrono::steady_clock::now();
  app::return_focus(runtime, input, c.origin).wait();
  EXPECT_GE(std::chrono::steady_clock::now() - began, c.at_least);
  EXPECT_EQ(input.activated().size(), c.activations);
  const auto front = input.frontmost_application();
  EXPECT_EQ(front ? std::optional(front->bundle_id) : std::nullopt, c.front_after);
}

INSTANTIATE_TEST_SUITE_P(
    FocusedApp, FocusReturn,
    testing::Values(FocusCase{"NoOrigin", std::nullopt, terminal, 0, std::nullopt, 0, terminal.bundle_id, 0ms},
                    FocusCase{"AlreadyInFront", mail, mail, 0, std::nullopt, 0, mail.bundle_id, 0ms},
                    FocusCase{"ComesBack", mail, terminal, 2, std::nullopt, 1, mail.bundle_id, 3 * 120ms + 150ms},
                    FocusCase{"NeverComesBack", mail, terminal, -1, std::nullopt, 1, terminal.bundle_id,
                              12 * 120ms + 150ms},
                    FocusCase{"ActivationRefused", mail, terminal, 0, "no window manager", 1, terminal.bundle_id,
                              0ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InsertTextTest, PastesOrTypesOrExplainsWhyNot) {
  FakeDesktopInput input;
  EXPECT_TRUE(app::insert_text(input, "", 5).has_value());
  EXPECT_TRUE(input.pasted().empty());

  ASSERT_TRUE(app::insert_text(input, "bonjour", 5).has_value());
  EXPECT_EQ(input.pasted(), std::vector<std::string>{"bonjour"});

  input.paste_error = platform::InputError{platform::InputErrorKind::internal, "clipboard set payload failed"};
  ASSERT_TRUE(app::insert_text(input, "à bientôt", 5).has_value());
  EXPECT_EQ(input.typed(), std::vector<std::string>{"à bientôt"});

  input.type_error = platform::InputError{platform::InputErrorKind::keyboard, "no keyboard"};
  const auto failed = app::insert_text(input, "x", 5);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "keyboard simulation error: typing failed: no keyboard");

  input.trusted = false;
  const auto untrusted = app::insert_text(input, "x", 5);
  ASSERT_FALSE(untrusted.has_value());
  EXPECT_EQ(untrusted.error().detail(), app::kAccessibilityMissing);
}

TEST(OwnFocusTest, TheFocusedWindowDecidesAndTheShellWhenNoneIsKnown) {
  FakeDesktopInput input;
  platform::HeadlessShell shell(platform::application_windows());
  input.front = mail;
  input.own_focus = true;
  EXPECT_TRUE(app::own_application_focused(input, &shell));
  input.own_focus = false;
  EXPECT_FALSE(app::own_application_focused(input, &shell));
  input.front.reset();
  EXPECT_FALSE(app::own_application_focused(input, &shell));
  ASSERT_TRUE(shell.focus_window("settings"));
  EXPECT_TRUE(app::own_application_focused(input, &shell));
  // Without a desktop no web view exists, so none can have the focus.
  EXPECT_FALSE(app::own_application_focused(input, nullptr));
}

TEST(FocusReturnTest, QuittingEndsTheWaitAtOnce) {
  app::Runtime runtime;
  FakeDesktopInput input;
  input.front = terminal;
  input.polls_until_front = -1;
  std::stop_source quitting;
  auto returned = app::return_focus(runtime, input, mail, quitting.get_token());
  quitting.request_stop();
  EXPECT_EQ(returned.wait_for(1s), std::future_status::ready);
}

}  // namespace
}  // namespace ulo::testing_support
