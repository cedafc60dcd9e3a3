#include "services/text_pipeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"
#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/llm/cleanup_prompt.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackModelServer;
namespace events = testing_support::events;

class TextPipelineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    ::unsetenv(cleanup::kKeyEnvironmentVariable);
    connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'c')};
    connection.timeouts.read_silence = 300ms;
    settings.snippets = {{"sig", "ici", "depuis {{focusedApp}}"}};
  }
  void TearDown() override { server.release(); }

  PipelineResult run(std::string text, bool cleanup) {
    return run_text_pipeline({std::move(text), "com.apple.mail", cleanup}, settings, secrets, {}, connection);
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  testing_support::MemorySecretStore secrets;
  VoiceSettings settings = default_settings();
  cleanup::Connection connection;
};

TEST_F(TextPipelineTest, TextStepsUseTheProfileLabelAndNoModelWithoutCleanup) {
  const auto result = run("envoyé ici", false);
  EXPECT_EQ(result.text, "envoyé depuis Mail");
  EXPECT_FALSE(result.cleanup_failure);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TextPipelineTest, LocalOnlyNeverCallsTheModel) {
  settings.local_only = true;
  const auto result = run("envoyé ici", true);
  EXPECT_EQ(result.text, "envoyé depuis Mail");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TextPipelineTest, CleanupGetsTheProcessedTextAndTheProfileContext) {
  server.stream(events::answer({"Envoyé depuis Mail."}));
  const auto result = run("envoyé ici", true);
  EXPECT_EQ(result.text, "Envoyé depuis Mail.");
  EXPECT_FALSE(result.cleanup_failure);

  const auto body = nlohmann::json::parse(server.requests().at(0).body);
  EXPECT_EQ(body["messages"][0]["content"], "<transcription>envoyé depuis Mail</transcription>");
  const auto mail_line = cleanup::select_profile(settings.app_profiles, "com.apple.mail");
  ASSERT_TRUE(mail_line);
  EXPECT_TRUE(body["system"].get<std::string>().ends_with("\n\n" + *mail_line));
}

TEST_F(TextPipelineTest, FailedCleanupKeepsTheProcessedText) {
  server.stream({events::message_start(), events::error()});
  const auto result = run("envoyé ici", true);
  EXPECT_EQ(result.text, "envoyé depuis Mail");
  ASSERT_TRUE(result.cleanup_failure);
  EXPECT_EQ(result.cleanup_failure->detail(), cleanup::kServerErrorMessage);
}

// With "auto" the correction gets the spoken commands as words; the pasted
// text, its answer or the uncorrected text, is French typography either way.
TEST_F(TextPipelineTest, SpokenCommandsAreTheCorrectionsToWrite) {
  server.stream(events::answer({"Ça va ?"}));
  const auto result = run("ça va point d'interrogation", true);
  EXPECT_EQ(result.text, "Ça va\u202F?");
  const auto body = nlohmann::json::parse(server.requests().at(0).body);
  EXPECT_EQ(body["messages"][0]["content"], "<transcription>ça va point d'interrogation</transcription>");
}

TEST_F(TextPipelineTest, FailedCleanupWritesTheSpokenCommands) {
  server.stream({events::message_start(), events::error()});
  EXPECT_EQ(run("ça va point d'interrogation", true).text, "Ça va\u202F?");
}

}  // namespace
}  // namespace ulo::app
