// The settings page's commands for the language-model service: its status,
// the models a server offers, a test request, and the keys per service.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.hpp"
#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"
#include "services/model_service.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::LoopbackModelServer;
namespace chat = testing_support::chat_events;

class LlmCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    for (const char* name : {"ANTHROPIC_API_KEY", "ULO_LLM_API_KEY", "ULO_CLEANUP_PROXY_URL", "ULO_CLEANUP_PROXY_TOKEN",
                             "ULO_ANTHROPIC_BASE_URL"}) {
      ::unsetenv(name);
    }
    auto store = std::make_unique<testing_support::MemorySecretStore>();
    secrets = store.get();
    fixture.state().platform.secrets = std::move(store);
  }
  void TearDown() override { server.release(); }

  json invoke(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    if (!outcome || !*outcome) return json{{"error", outcome ? outcome->error().message() : "rejected"}};
    return json::parse(outcome->value().dump());
  }
  void choose(std::string base_url, std::string model = "qwen2.5:3b", bool local_only = false) {
    fixture.state().settings.update([&](VoiceSettings& settings) {
      settings.llm_provider = LlmProvider::openai;
      settings.llm_base_url = base_url;
      settings.llm_model = model;
      settings.local_only = local_only;
    });
  }
  std::string local_base() const { return server.base_url() + "/v1"; }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  testing_support::MemorySecretStore* secrets = nullptr;
};

TEST_F(LlmCommandsTest, StatusSaysWhetherADictationWouldAskAModel) {
  auto status = invoke("llm_status");
  EXPECT_EQ(status["configured"], false) << "no key, no proxy, no server: nothing to ask";
  EXPECT_EQ(status["reason"], "not_configured");
  EXPECT_EQ(status["proxyAvailable"], false);

  choose(local_base(), "qwen2.5:3b", true);
  status = invoke("llm_status");
  EXPECT_EQ(status["configured"], true);
  EXPECT_EQ(status["route"], "openai");
  EXPECT_EQ(status["reach"], "loopback");
  EXPECT_EQ(status["cleartext"], false);

  choose("http://192.168.1.20:11434/v1");
  status = invoke("llm_status");
  EXPECT_EQ(status["reach"], "private_network");
  EXPECT_EQ(status["cleartext"], true);

  choose("https://api.mistral.ai/v1", "mistral-small-latest", true);
  status = invoke("llm_status");
  EXPECT_EQ(status["configured"], false);
  EXPECT_EQ(status["reason"], "refused_by_privacy");
  EXPECT_EQ(status["reach"], "internet");
}

TEST_F(LlmCommandsTest, ModelsListsTheServersIdsOrSaysWhy) {
  server.answer_with([](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/v1/models") return;
    response.set_content(R"({"object":"list","data":[{"id":"qwen2.5:3b","object":"model","owned_by":"library"},
                            {"id":"mistral:7b","object":"model"}]})",
                         "application/json");
  });
  EXPECT_EQ(invoke("llm_models", {{"baseUrl", local_base()}}),
            json({{"ok", true}, {"models", {"mistral:7b", "qwen2.5:3b"}}}));
  EXPECT_EQ(server.requests().back().path, "/v1/models");

  EXPECT_EQ(invoke("llm_models", {{"baseUrl", "http://127.0.0.1:1/v1"}})["reason"], "unreachable");
  EXPECT_EQ(invoke("llm_models", {{"baseUrl", "http://api.example.com/v1"}})["reason"], "insecure_url");
  EXPECT_EQ(invoke("llm_models")["reason"], "not_configured");
  server.answer_with([](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html>It works!</html>", "text/html");
  });
  EXPECT_EQ(invoke("llm_models", {{"baseUrl", local_base()}})["reason"], "bad_response");
}

struct TestCase {
  std::string name;
  int status;  // 0: a streamed answer
  std::string reason;
};

class LlmTestReasons : public LlmCommandsTest, public ::testing::WithParamInterface<TestCase> {};

TEST_P(LlmTestReasons, AnswerOrReasonCode) {
  choose(local_base());
  const int status = GetParam().status;
  server.answer_with([status](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(R"({"error":{"message":"nope"}})", "application/json");
  });
  if (status == 0) server.stream(chat::answer({"OK"}), std::chrono::milliseconds(20));
  const auto result = invoke("llm_test");
  if (GetParam().reason.empty()) {
    EXPECT_EQ(result["ok"], true) << result.dump();
    EXPECT_EQ(result["model"], "qwen2.5:3b");
    EXPECT_LE(result["firstTokenMs"].get<int>(), result["totalMs"].get<int>());
  } else {
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["reason"], GetParam().reason) << result.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Reasons, LlmTestReasons,
                         ::testing::Values(TestCase{"answered", 0, ""}, TestCase{"bad_key", 401, "unauthorized"},
                                           TestCase{"unknown_model", 404, "model_not_found"},
                                           TestCase{"server_broken", 500, "bad_response"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LlmCommandsTest, TestWithNothingConfiguredOrUnreachable) {
  EXPECT_EQ(invoke("llm_test")["reason"], "not_configured");
  choose(local_base(), "");
  EXPECT_EQ(invoke("llm_test")["reason"], "model_missing");
  choose("http://127.0.0.1:1/v1");
  EXPECT_EQ(invoke("llm_test")["reason"], "unreachable");
}

TEST_F(LlmCommandsTest, KeysLiveOnePerServiceAndAreNeverShownBack) {
  choose("https://api.mistral.ai/v1");
  EXPECT_EQ(invoke("llm_key_status"), json({{"configured", false}, {"fromKeychain", false}, {"fromEnvironment", false}}));
  const auto stored = invoke("llm_set_key", {{"key", "  mistral-secret  "}});
  EXPECT_TRUE(stored.is_null());
  EXPECT_EQ(stored.dump().find("mistral-secret"), std::string::npos);
  EXPECT_EQ(secrets->load(llm::kKeyService, "llm-api-key https://api.mistral.ai").value(), "mistral-secret");
  const auto status = invoke("llm_key_status");
  EXPECT_EQ(status, json({{"configured", true}, {"fromKeychain", true}, {"fromEnvironment", false}}));
  EXPECT_EQ(invoke("llm_status").dump().find("mistral-secret"), std::string::npos);

  EXPECT_EQ(invoke("llm_key_status", {{"baseUrl", "https://api.openai.com/v1"}})["configured"], false)
      << "another service's key is its own";
  EXPECT_EQ(invoke("llm_set_key", {{"key", " "}})["error"], "settings error: Clé vide");
  EXPECT_EQ(invoke("llm_set_key", {{"key", "sk-x"}, {"provider", "anthropic"}})["error"],
            "settings error: Format de clé invalide — doit commencer par `sk-ant-`");

  EXPECT_TRUE(invoke("llm_clear_key").is_null());
  EXPECT_EQ(invoke("llm_key_status")["configured"], false);
  ::setenv("ULO_LLM_API_KEY", "from-env", 1);
  EXPECT_EQ(invoke("llm_key_status"), json({{"configured", true}, {"fromKeychain", false}, {"fromEnvironment", true}}));
  ::unsetenv("ULO_LLM_API_KEY");
}

}  // namespace
}  // namespace ulo::app
