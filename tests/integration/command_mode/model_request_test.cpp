#include "command_mode/model_request.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <variant>

#include "loopback_model_server.hpp"
#include "ulo/json_text.hpp"
#include "ulo/llm/command_answer.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::command {
namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackModelServer;
namespace events = testing_support::events;

class ModelRequestTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
    connection.timeouts.read_silence = 300ms;
  }
  void TearDown() override { server.release(); }

  Result<std::string> ask(const std::optional<std::string>& key = "sk-ant-test",
                          const std::optional<std::string>& selection = "salut") {
    return ask_model(build_prompt("rends ça plus formel", selection), key, [this](const std::string& text) {
      const std::lock_guard lock(progress_mutex);
      progress.push_back(text);
    }, connection);
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  Connection connection;
  std::mutex progress_mutex;
  std::vector<std::string> progress;
};

TEST_F(ModelRequestTest, ProviderRouteStreamsTheAnswerAndCountsTheBody) {
  server.stream(events::answer({"« Bonjour", " Madame, ", "cordialement. »"}), 5ms);
  const auto before = privacy::pending_text_bytes();
  const auto output = ask();
  ASSERT_TRUE(output) << output.error().message();
  EXPECT_EQ(*output, "Bonjour Madame, cordialement.");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "« Bonjour");
  EXPECT_EQ(progress.back(), "Bonjour Madame, cordialement.");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests.front();
  EXPECT_EQ(request.path, "/v1/messages");
  EXPECT_EQ(request.header("x-api-key"), "sk-ant-test");
  EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept"), "text/event-stream");
  EXPECT_EQ(privacy::pending_text_bytes() - before, request.body.size());
  const auto body = parse_json(request.body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["system"], std::string(rewrite_prompt()));
  EXPECT_EQ((*body)["messages"][0]["content"],
            "INSTRUCTION : rends ça plus formel\n\nTEXTE SÉLECTIONNÉ :\n---\nsalut\n---");
}

TEST_F(ModelRequestTest, ProxyRouteWithoutKeyAndGeneratePromptWithoutSelection) {
  server.stream(events::answer({"Relance courte."}));
  ASSERT_TRUE(ask(std::nullopt, std::nullopt));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.path, "/functions/v1/aurelo-cleanup");
  EXPECT_EQ(request.header("x-aurelo-token"), std::string(48, 'a'));
  EXPECT_FALSE(request.has_header("x-api-key"));
  EXPECT_EQ((*parse_json(request.body))["system"], std::string(generate_prompt()));
}

struct FailureCase {
  std::string name;
  std::vector<std::string> stream;
  bool then_go_silent;
  AppError expected;
};

class ModelRequestFailureTest : public ModelRequestTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ModelRequestFailureTest, FailsWithANetworkError) {
  server.stream(GetParam().stream, 1ms, GetParam().then_go_silent);
  const auto output = ask();
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), GetParam().expected);
  EXPECT_EQ(output.error().kind(), ErrorKind::network);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ModelRequestFailureTest,
    testing::Values(
        FailureCase{"server_error_event", {events::message_start(), events::text("Bon"), events::error()}, false,
                    AppError(ErrorKind::network, std::string(kServerErrorMessage))},
        FailureCase{"no_message_stop", {events::message_start(), events::text("Bonjour")}, false,
                    AppError(Refusal::command_answer_incomplete, std::string(kIncompleteMessage))},
        FailureCase{"max_tokens_then_stop",
                    {events::text("Bonj"), events::stop_reason("max_tokens"), events::message_stop()}, false,
                    AppError(Refusal::command_answer_too_long, std::string(kTruncatedMessage))},
        FailureCase{"max_tokens_without_stop", {events::text("Bonj"), events::stop_reason("max_tokens")}, false,
                    AppError(Refusal::command_answer_too_long, std::string(kTruncatedMessage))},
        FailureCase{"empty_answer", events::answer({"  ", "\"\""}), false,
                    AppError(ErrorKind::network, std::string(kEmptyOutputMessage))},
        FailureCase{"silence", {events::message_start(), events::text("Bon")}, true,
                    AppError(ErrorKind::network, std::string(kTooSlowMessage))}),
    [](const auto& info) { return info.param.name; });

TEST_F(ModelRequestTest, RefusedStatusCarriesItsBody) {
  server.answer_with([](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_content("{\"error\":\"invalid token\"}", "application/json");
  });
  const auto output = ask(std::nullopt);
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(),
            AppError(ErrorKind::network, "command_mode HTTP 401 Unauthorized: {\"error\":\"invalid token\"}"));
}

TEST_F(ModelRequestTest, UnreachableHostIsARequestFailure) {
  connection.endpoints.provider_base_url = "http://127.0.0.1:1";
  const auto output = ask();
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().detail().starts_with("command_mode request failed: ")) << output.error().detail();
}

TEST_F(ModelRequestTest, MissingProxyIsARequestFailureAndSendsNothing) {
  connection.endpoints.proxy_base_url.clear();
  const auto output = ask(std::nullopt);
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().detail().starts_with("command_mode request failed: "));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ulo::command
