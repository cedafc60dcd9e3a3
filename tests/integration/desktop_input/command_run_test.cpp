// A whole command run on a real desktop: text selected in a GTK text area is
// copied out, rewritten by a stand-in model, and pasted over itself, while
// the user's clipboard comes back as it was.

// The HTTP server's header comes before Xlib's, whose macros clash with it.
#include "loopback_model_server.hpp"
#include "command_mode/command_run.hpp"
#include "command_mode/selection_capture.hpp"
#include "memory_secret_store.hpp"
#include "desktop_fixture.hpp"

namespace ulo::test {
namespace {

namespace events = testing_support::events;

using CommandRunDesktopTest = DesktopInputTest;

TEST_F(CommandRunDesktopTest, SelectionIsReplacedByTheAnswerAndTheClipboardComesBack) {
  testing_support::LoopbackModelServer server;
  server.stream(events::answer({"« Bonjour ", "Madame. »"}), std::chrono::milliseconds(5));
  const auto target = open_text_window();
  ASSERT_TRUE(input_->type_text("salut", 0));
  ASSERT_TRUE(eventually([&] { return target.text() == "salut"; }));
  select_all();
  put_on_clipboard("à garder");

  const auto frontmost = input_->frontmost_application();
  const auto capture = command::capture_selection(*input_);
  ASSERT_TRUE(capture) << capture.error().message();
  EXPECT_EQ(capture->selection, "salut");
  EXPECT_EQ(clipboard(), "à garder");

  testing_support::MemorySecretStore secrets;
  ASSERT_TRUE(secrets.store("com.quenlar.voice", "anthropic-cleanup-key", "sk-ant-test"));
  command::RunServices services{*input_, secrets, std::make_shared<std::atomic<bool>>(false), {}, {}, {}};
  services.connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
  const auto result = command::complete_command("rends ça plus formel", *capture, frontmost, services);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->output, "Bonjour Madame.");
  EXPECT_TRUE(eventually([&] { return target.text() == "Bonjour Madame."; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard() == "à garder"; }, 2s)) << clipboard();
}

}  // namespace
}  // namespace ulo::test
