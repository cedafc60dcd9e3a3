// Cleanup through an OpenAI-compatible server on loopback, streaming the way
// real servers do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"
#include "services/cleanup.hpp"
#include "services/text_pipeline.hpp"
#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::cleanup {
namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackModelServer;
namespace chat = testing_support::chat_events;

class ChatCleanupTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    ::unsetenv(llm::kOpenAiKeyVariable);
    connection.endpoints = {"https://provider.test", "", ""};  // no proxy: only the chosen server answers
    connection.timeouts.read_silence = 600ms;
    service = {LlmProvider::openai, server.base_url() + "/v1", "qwen2.5:3b", false};
  }
  void TearDown() override { server.release(); }

  Result<std::string> clean_text(std::string text) {
    Piece piece;
    piece.text = std::move(text);
    piece.service = service;
    return clean(piece, secrets, {}, connection);
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  testing_support::MemorySecretStore secrets;
  Connection connection;
  llm::ModelChoice service;
};

struct ChatCase {
  std::string name;
  std::string input;
  std::vector<std::string> stream;
  std::variant<std::string, std::string_view> expected;  // text to insert, or the error's message
  std::chrono::milliseconds pause{2};
};

class ChatAnswers : public ChatCleanupTest, public testing::WithParamInterface<ChatCase> {};

TEST_P(ChatAnswers, GiveTheTextToInsertOrTheFallbackError) {
  server.stream(GetParam().stream, GetParam().pause);
  const auto result = clean_text(GetParam().input);
  if (const auto* text = std::get_if<std::string>(&GetParam().expected)) {
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(*result, *text);
  } else {
    ASSERT_FALSE(result) << *result;
    EXPECT_EQ(result.error(), AppError(ErrorKind::network, std::string(std::get<std::string_view>(GetParam().expected))));
  }
}

std::vector<std::string> chunks(std::vector<std::string> list) { return list; }

INSTANTIATE_TEST_SUITE_P(
    Servers, ChatAnswers,
    testing::Values(
        ChatCase{"streamed_answer", "euh bonjour à tous", chat::answer({"Bon", "jour à", " tous."}),
                 std::string("Bonjour à tous.")},
        ChatCase{"slow_first_token", "bonjour", chat::answer({"Bonjour."}), std::string("Bonjour."), 400ms},
        ChatCase{"reasoning_fields_and_think_block_split", "salut ça va",
                 chunks({chat::role(), chat::reasoning("L'utilisateur dicte"), chat::text("<th"),
                         chat::text("ink>il veut une phrase</thi"), chat::text("nk>\n\nSalut, ça va ?"),
                         chat::finish("stop"), chat::done()}),
                 std::string("Salut, ça va ?")},
        ChatCase{"only_reasoning_is_nothing", "euh hmm",
                 chunks({chat::role(), chat::text("<think>rien à dire</think>"), chat::finish("stop"), chat::done()}),
                 std::string()},
        ChatCase{"nothing_marker", "euh hmm voilà", chat::answer({"∅"}), std::string()},
        ChatCase{"cut_at_length_keeps_the_input", "un texte beaucoup trop long",
                 chunks({chat::role(), chat::text("Un texte"), chat::finish("length"), chat::done()}),
                 std::string("un texte beaucoup trop long")},
        ChatCase{"cut_without_done", "bonjour", chunks({chat::role(), chat::text("Bonjour.")}), kIncompleteMessage},
        ChatCase{"error_chunk", "bonjour", chunks({chat::role(), chat::text("Bon"), chat::error("CUDA out of memory")}),
                 kServerErrorMessage}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChatCleanupTest, RequestIsAChatCompletionWithTheKeyOnlyWhenThereIsOne) {
  server.stream(chat::answer({"Bonjour."}));
  const auto bytes_before = privacy::pending_text_bytes();
  ASSERT_TRUE(clean_text("bonjour"));
  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests().front();
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_FALSE(request.has_header("Authorization"));
  EXPECT_EQ(request.header("Accept"), "text/event-stream");
  const auto body = nlohmann::ordered_json::parse(request.body);
  std::vector<std::string> keys;
  for (const auto& item : body.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"model", "messages", "stream", "temperature", "max_tokens"}));
  EXPECT_EQ(body["model"], "qwen2.5:3b");
  EXPECT_EQ(body["messages"][0]["role"], "system");
  EXPECT_TRUE(body["messages"][0]["content"].get<std::string>().starts_with(std::string(base_prompt()).substr(0, 40)));
  EXPECT_EQ(body["messages"][1], nlohmann::ordered_json({{"role", "user"}, {"content", user_message("bonjour")}}));
  EXPECT_EQ(body["stream"], true);
  EXPECT_EQ(privacy::pending_text_bytes(), bytes_before) << "nothing left this machine";

  const auto account = llm::key_account(LlmProvider::openai, service.base_url).value();
  ASSERT_TRUE(secrets.store(llm::kKeyService, account, " team-gateway-key "));
  ASSERT_TRUE(clean_text("bonjour"));
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer team-gateway-key");
}

TEST_F(ChatCleanupTest, EnvironmentKeyServesWhenNoneIsStored) {
  ::setenv(llm::kOpenAiKeyVariable, "from-env", 1);
  server.stream(chat::answer({"Bonjour."}));
  ASSERT_TRUE(clean_text("bonjour"));
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer from-env");
  ::unsetenv(llm::kOpenAiKeyVariable);
}

TEST_F(ChatCleanupTest, RefusalsKeepTheStatusAndTheServersWords) {
  server.answer_with([](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content(R"({"error":{"message":"model \"qwen2.5:3b\" not found, try pulling it first"}})",
                         "application/json");
  });
  const auto result = clean_text("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            AppError(ErrorKind::network, R"(cleanup HTTP 404 Not Found: {"error":{"message":"model \"qwen2.5:3b\" not found, try pulling it first"}})"));
}

TEST_F(ChatCleanupTest, TextPipelineAsksNothingWithoutAUsableService) {
  VoiceSettings settings = default_settings();
  settings.llm_provider = LlmProvider::anthropic;  // no key, no proxy
  auto result = app::run_text_pipeline({"bonjour", std::nullopt, true}, settings, secrets, {}, connection);
  EXPECT_EQ(result.text, "bonjour");
  EXPECT_FALSE(result.cleanup_failure) << "an unconfigured correction is not a failure";

  settings.llm_provider = LlmProvider::openai;
  settings.llm_base_url = "https://api.mistral.ai/v1";
  settings.llm_model = "mistral-small-latest";
  settings.local_only = true;  // a remote server under strict local mode
  result = app::run_text_pipeline({"bonjour", std::nullopt, true}, settings, secrets, {}, connection);
  EXPECT_EQ(result.text, "bonjour");
  EXPECT_TRUE(server.requests().empty());

  settings.llm_base_url = service.base_url;  // this machine: allowed under strict local mode
  settings.llm_model = service.model;
  server.stream(chat::answer({"Bonjour."}));
  result = app::run_text_pipeline({"bonjour", std::nullopt, true}, settings, secrets, {}, connection);
  EXPECT_EQ(result.text, "Bonjour.");
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace ulo::cleanup
