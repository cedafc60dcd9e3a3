#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.hpp"
#include "memory_secret_store.hpp"
#include "services/cleanup.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

class CleanupKeyCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv(cleanup::kKeyEnvironmentVariable);
    auto store = std::make_unique<testing_support::MemorySecretStore>();
    secrets = store.get();
    fixture.state().platform.secrets = std::move(store);
  }
  void TearDown() override { ::unsetenv(cleanup::kKeyEnvironmentVariable); }

  Result<Json> invoke(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    return *outcome;
  }
  std::optional<std::string> stored() const { return secrets->load(cleanup::kKeyService, cleanup::kKeyAccount).value(); }
  json status() { return json::parse(invoke("cleanup_key_status")->dump()); }

  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  testing_support::MemorySecretStore* secrets = nullptr;
};

struct BadKeyCase {
  std::string name;
  std::string key;
  Refusal refusal;
  std::string message;
};

class SetKeyRefuses : public CleanupKeyCommandsTest, public ::testing::WithParamInterface<BadKeyCase> {};

TEST_P(SetKeyRefuses, WithASettingsErrorAndStoresNothing) {
  const auto result = invoke("cleanup_set_key", {{"key", GetParam().key}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(GetParam().refusal, GetParam().message));
  EXPECT_EQ(result.error().kind(), ErrorKind::settings);
  EXPECT_EQ(stored(), std::nullopt);
}

const std::string kFormatMessage = "Format de clé invalide — doit commencer par `sk-ant-`";

INSTANTIATE_TEST_SUITE_P(Keys, SetKeyRefuses,
                         ::testing::Values(BadKeyCase{"blank", "  \t", Refusal::anthropic_key_empty, "Clé Anthropic vide"},
                                           BadKeyCase{"wrong_prefix", "sk-openai-123456", Refusal::anthropic_key_format,
                                                      kFormatMessage},
                                           BadKeyCase{"too_short", "sk-ant", Refusal::anthropic_key_format,
                                                      kFormatMessage},
                                           BadKeyCase{"prefix_case_matters", "SK-ANT-123456",
                                                      Refusal::anthropic_key_format, kFormatMessage}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CleanupKeyCommandsTest, SetStoresTheTrimmedKeyAndStatusFollowsTheStore) {
  EXPECT_EQ(status(), json({{"configured", false}, {"fromKeychain", false}}));

  ASSERT_TRUE(invoke("cleanup_set_key", {{"key", "  sk-ant-abc123 \n"}}));
  EXPECT_EQ(stored(), "sk-ant-abc123");
  EXPECT_EQ(status(), json({{"configured", true}, {"fromKeychain", true}}));
  EXPECT_EQ(cleanup::read_key(*secrets), "sk-ant-abc123");

  ASSERT_TRUE(invoke("cleanup_clear_key"));
  EXPECT_EQ(stored(), std::nullopt);
  ASSERT_TRUE(invoke("cleanup_clear_key"));  // a missing item is not an error
  EXPECT_EQ(status(), json({{"configured", false}, {"fromKeychain", false}}));
}

TEST_F(CleanupKeyCommandsTest, EnvironmentKeyIsConfiguredButNotFromTheStore) {
  ::setenv(cleanup::kKeyEnvironmentVariable, "sk-ant-from-env", 1);
  EXPECT_EQ(status(), json({{"configured", true}, {"fromKeychain", false}}));
  secrets->fail_with("the secret service is not running");  // a store read failure is not an error here
  EXPECT_EQ(status(), json({{"configured", true}, {"fromKeychain", false}}));
}

TEST_F(CleanupKeyCommandsTest, StoreFailuresAreKeyringErrors) {
  secrets->fail_with("the secret service is not running");
  const auto set = invoke("cleanup_set_key", {{"key", "sk-ant-abc123"}});
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().kind(), ErrorKind::keyring);
  const auto cleared = invoke("cleanup_clear_key");
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().kind(), ErrorKind::keyring);
}

}  // namespace
}  // namespace ulo::app
