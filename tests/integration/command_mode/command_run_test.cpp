#include "command_mode/command_run.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fake_desktop_input.hpp"
#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"
#include "ulo/json_text.hpp"

namespace ulo::command {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeDesktopInput;
using testing_support::LoopbackModelServer;
namespace events = testing_support::events;

const platform::ClipboardSnapshot kUserClipboard{{{"UTF8_STRING", "abc"}}, 1};
const platform::FocusedApp kTarget{"org.example.Editor", "Editor", 7};

class CommandRunTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    ::setenv("ANTHROPIC_API_KEY", "sk-ant-test", 1);
    services.connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
    services.connection.timeouts.read_silence = 300ms;
  }
  void TearDown() override {
    server.release();
    ::unsetenv("ANTHROPIC_API_KEY");
  }

  Result<CommandResult> run(std::string_view recognised, std::optional<std::string> selection) {
    return complete_command(recognised, SelectionCapture{std::move(selection), kUserClipboard}, kTarget, services);
  }

  std::string sent_user_message() const {
    const auto requests = server.requests();
    if (requests.size() != 1) return fmt::format("<{} requests>", requests.size());
    return (*parse_json(requests.front().body))["messages"][0]["content"].get<std::string>();
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  FakeDesktopInput input;
  testing_support::MemorySecretStore secrets;
  std::vector<std::string> shown;
  RunServices services{input, secrets, std::make_shared<std::atomic<bool>>(false),
                       [this](const std::string& text) { shown.push_back(text); }, {}, {}};
};

TEST_F(CommandRunTest, RewritesTheSelectionAndPastesWithTheUsersClipboardToRestore) {
  server.stream(events::answer({"« Bonjour, ", "Madame. »"}));
  const auto result = run("  rends ça plus formel ", "xyz");
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->to_json().dump(),
            "{\"instruction\":\"rends ça plus formel\",\"output\":\"Bonjour, Madame.\",\"hadSelection\":true,"
            "\"durationMs\":0}");
  EXPECT_EQ(sent_user_message(), "INSTRUCTION : rends ça plus formel\n\nTEXTE SÉLECTIONNÉ :\n---\nxyz\n---");
  const auto pastes = input.pastes();
  ASSERT_EQ(pastes.size(), 1u);
  EXPECT_EQ(pastes[0].text, "Bonjour, Madame.");
  ASSERT_EQ(pastes[0].previous.entries.size(), 1u);
  EXPECT_EQ(pastes[0].previous.entries[0].data, "abc");
  EXPECT_EQ(input.activated(), std::vector<std::string>{kTarget.bundle_id});
  EXPECT_EQ(shown.back(), "Bonjour, Madame.");
}

struct NoSelectionCase {
  std::string name;
  std::optional<std::string> selection;
};

class NoUsableSelectionTest : public CommandRunTest, public testing::WithParamInterface<NoSelectionCase> {};

TEST_P(NoUsableSelectionTest, GeneratesAtTheCursor) {
  server.stream(events::answer({"Relance."}));
  const auto result = run("écris une relance", GetParam().selection);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->had_selection);
  EXPECT_EQ(sent_user_message(), "INSTRUCTION : écris une relance");
  EXPECT_EQ(input.pastes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Selections, NoUsableSelectionTest,
                         testing::Values(NoSelectionCase{"nothing", std::nullopt}, NoSelectionCase{"blank", " \n "}),
                         [](const auto& info) { return info.param.name; });

struct SilentCase {
  std::string name;
  std::optional<std::string> selection;
  bool had_selection;
};

class NothingSaidTest : public CommandRunTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(NothingSaidTest, SendsNothingAndPastesNothing) {
  const auto result = run(" \n", GetParam().selection);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->instruction, "");
  EXPECT_EQ(result->output, "");
  EXPECT_EQ(result->had_selection, GetParam().had_selection);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(input.pastes().empty());
}

INSTANTIATE_TEST_SUITE_P(Selections, NothingSaidTest,
                         testing::Values(SilentCase{"nothing_selected", std::nullopt, false},
                                         SilentCase{"blank_selected", "  ", true},
                                         SilentCase{"text_selected", "xyz", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CommandRunTest, CancelBeforeTheRequestSendsNothing) {
  services.cancelled->store(true);
  const auto result = run("traduis en anglais", "bonjour");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->to_json().dump(), "{\"instruction\":\"\",\"output\":\"\",\"hadSelection\":true,\"durationMs\":0}");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(input.pastes().empty());
}

TEST_F(CommandRunTest, CancelWhileTheAnswerStreamsSkipsThePaste) {
  server.stream(events::answer({"Hello", " there"}), 20ms);
  services.show_answer = [this](const std::string&) { services.cancelled->store(true); };
  const auto result = run("traduis en anglais", "bonjour");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->output, "");
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(input.pastes().empty());
}

TEST_F(CommandRunTest, ModelFailurePastesNothing) {
  server.stream({events::text("Hel"), events::stop_reason("max_tokens"), events::message_stop()});
  const auto result = run("traduis en anglais", "bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().detail(), "Réponse trop longue, coupée en route — reformule plus court");
  EXPECT_TRUE(input.pastes().empty());
}

TEST_F(CommandRunTest, RefusedPasteIsTheRunsError) {
  server.stream(events::answer({"Hello"}));
  input.trusted = false;
  const auto result = run("traduis en anglais", "bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(ErrorKind::keyboard, std::string(FakeDesktopInput::kKeysRefused)));
}

}  // namespace
}  // namespace ulo::command
