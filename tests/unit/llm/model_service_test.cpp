// Which service a choice of settings reaches, and which it must not.
#include <gtest/gtest.h>

#include "ulo/llm/model_service.hpp"

namespace ulo::llm {
namespace {

const Endpoints kDeployment{"https://provider.test", "https://backend.test", std::string(48, 'a')};
const Endpoints kNoProxy{"https://provider.test", "", ""};

struct ServiceCase {
  std::string name;
  ModelChoice choice;
  Endpoints endpoints;
  std::optional<std::string> key;
  std::string outcome;  // route name and where it goes, or the refusal's reason
};

std::string outcome_of(const std::expected<ModelService, ServiceRefusal>& service) {
  if (!service) return service.error().reason;
  std::string where = service->on_this_machine ? "this machine" : service->cleartext ? "in clear" : "sent";
  return service->route_name + " " + service->answer.url + " (" + where + ")";
}

ModelChoice openai(std::string base, std::string model, bool local_only = false) {
  return {LlmProvider::openai, std::move(base), std::move(model), local_only};
}
ModelChoice anthropic(std::string base = {}, bool local_only = false) {
  return {LlmProvider::anthropic, std::move(base), {}, local_only};
}

class ServiceChoice : public testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceChoice, RouteOrRefusal) {
  const auto& param = GetParam();
  EXPECT_EQ(outcome_of(resolve_model_service(param.choice, param.endpoints, param.key)), param.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Services, ServiceChoice,
    testing::Values(
        ServiceCase{"anthropic_key", anthropic(), kDeployment, "sk-ant-x",
                    "provider https://provider.test/v1/messages (sent)"},
        ServiceCase{"anthropic_proxy", anthropic(), kDeployment, std::nullopt,
                    "proxy https://backend.test/functions/v1/aurelo-cleanup (sent)"},
        ServiceCase{"nothing_configured", anthropic(), kNoProxy, std::nullopt, "not_configured"},
        ServiceCase{"anthropic_strict_local", anthropic({}, true), kDeployment, "sk-ant-x", "refused_by_privacy"},
        ServiceCase{"anthropic_chosen_loopback_strict_local", anthropic("http://127.0.0.1:9000", true), kNoProxy,
                    "sk-ant-x", "provider http://127.0.0.1:9000/v1/messages (this machine)"},
        ServiceCase{"ollama", openai("http://127.0.0.1:11434/v1", "qwen2.5:3b"), kNoProxy, std::nullopt,
                    "openai http://127.0.0.1:11434/v1/chat/completions (this machine)"},
        ServiceCase{"ollama_strict_local", openai("http://localhost:11434/v1/", "qwen2.5:3b", true), kNoProxy,
                    std::nullopt, "openai http://localhost:11434/v1/chat/completions (this machine)"},
        ServiceCase{"home_server_in_clear", openai("http://192.168.1.20:11434/v1", "qwen2.5:3b"), kNoProxy,
                    std::nullopt, "openai http://192.168.1.20:11434/v1/chat/completions (in clear)"},
        ServiceCase{"mistral", openai("https://api.mistral.ai/v1", "mistral-small-latest"), kNoProxy, "k",
                    "openai https://api.mistral.ai/v1/chat/completions (sent)"},
        ServiceCase{"mistral_strict_local", openai("https://api.mistral.ai/v1", "mistral-small-latest", true), kNoProxy,
                    "k", "refused_by_privacy"},
        ServiceCase{"internet_in_clear", openai("http://api.example.com/v1", "m"), kNoProxy, "k", "insecure_url"},
        ServiceCase{"no_base_url", openai("", "m"), kDeployment, std::nullopt, "not_configured"},
        ServiceCase{"no_model", openai("http://127.0.0.1:11434/v1", ""), kNoProxy, std::nullopt, "model_missing"},
        ServiceCase{"bad_url", openai("127.0.0.1:11434", "m"), kNoProxy, std::nullopt, "invalid_url"}),
    [](const auto& info) { return info.param.name; });

TEST(ServiceChoice, KeysAsBearerOnlyWhenPresentAndNeverInAWarmUp) {
  const auto with_key = resolve_model_service(openai("https://api.mistral.ai/v1", "m"), kNoProxy, "secret").value();
  EXPECT_EQ(with_key.answer.headers.front(), (Header{"authorization", "Bearer secret"}));
  ASSERT_TRUE(with_key.warm_up);
  for (const auto& [name, value] : with_key.warm_up->headers) EXPECT_NE(name, "authorization");
  const auto local = resolve_model_service(openai("http://127.0.0.1:11434/v1", "m"), kNoProxy, std::nullopt).value();
  for (const auto& [name, value] : local.answer.headers) EXPECT_NE(name, "authorization");
  EXPECT_FALSE(local.warm_up) << "a loopback connection costs nothing to open";
}

TEST(ServiceChoice, OneKeyItemPerOrigin) {
  EXPECT_EQ(key_account(LlmProvider::anthropic, "https://whatever"), "anthropic-cleanup-key");
  EXPECT_EQ(key_account(LlmProvider::openai, "https://api.mistral.ai/v1"), "llm-api-key https://api.mistral.ai");
  EXPECT_EQ(key_account(LlmProvider::openai, "https://API.mistral.ai/v2/"), "llm-api-key https://api.mistral.ai");
  EXPECT_EQ(key_account(LlmProvider::openai, "http://127.0.0.1:1234/v1"), "llm-api-key http://127.0.0.1:1234");
  EXPECT_EQ(key_account(LlmProvider::openai, ""), std::nullopt);
}

}  // namespace
}  // namespace ulo::llm
