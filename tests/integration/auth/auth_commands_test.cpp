/*
 * Invokes the sign-in session commands through the command table, with an in-memory secret store
 * placed in the app state. The fixture keeps a pointer to that store, so a test can plant text,
 * make the store fail or read what a command left there. A refusal by the router and an error from
 * the command itself arrive in two nested results, and the tests check which of the two occurs.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "memory_secret_store.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::AppFixture;
using testing_support::MemorySecretStore;

// Ordered as the stored text must be.
Json session(std::int64_t expires_at) {
  return {{"accessToken", "jeton-d'accès"}, {"refreshToken", "jeton-de-renouvellement"}, {"expiresAt", expires_at},
          {"userId", "5f0c1e7a"}};
}

class AuthCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto secrets = std::make_unique<MemorySecretStore>();
    // The app state takes ownership just below, so this pointer is usable only while that store
    // stays installed.
    secrets_ = secrets.get();
    fixture.state().platform.secrets = std::move(secrets);
  }

  // Unwraps the router's result only: a refused call is recorded as a test failure and becomes
  // null, while the command's own error is returned for the test to examine.
  Result<Json> call(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << name << ": " << outcome.error().message;
    return outcome.value_or(Result<Json>(Json()));
  }

  AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  MemorySecretStore* secrets_ = nullptr;
};

TEST_F(AuthCommands, SessionRoundTripKeepsEveryValue) {
  EXPECT_EQ(call("auth_load_session"), Json(nullptr));
  for (const std::int64_t expires_at : {std::int64_t{1717171717}, std::int64_t{-1}, std::int64_t{1} << 42}) {
    EXPECT_EQ(call("auth_store_session", {{"session", session(expires_at)}}), Json(nullptr));
    // The argument passes through nlohmann::json, which sorts keys and puts expiresAt before
    // refreshToken, so equal text also proves that the session's own order was restored.
    EXPECT_EQ(call("auth_load_session")->dump(), session(expires_at).dump());
  }
  EXPECT_EQ(secrets_->load("com.quenlar.voice", "supabase-session").value(), session(1LL << 42).dump());
  EXPECT_EQ(call("auth_clear_session"), Json(nullptr));
  EXPECT_EQ(call("auth_clear_session"), Json(nullptr));
  EXPECT_EQ(call("auth_load_session"), Json(nullptr));
  // Nothing ever lands in the store file.
  EXPECT_FALSE(std::filesystem::exists(fixture.store_file()));
}

TEST_F(AuthCommands, FailuresCarryTheirKinds) {
  ASSERT_TRUE(secrets_->store("com.quenlar.voice", "supabase-session", R"({"accessToken":"a"})").has_value());
  auto corrupted = call("auth_load_session");
  ASSERT_FALSE(corrupted.has_value());
  EXPECT_EQ(corrupted.error().code(), "json");

  secrets_->fail_with("the system secret service is not reachable: no bus");
  for (const auto& [name, args] : std::vector<std::pair<std::string, json>>{
           {"auth_store_session", {{"session", session(1)}}}, {"auth_load_session", json::object()},
           {"auth_clear_session", json::object()}}) {
    auto failed = call(name, args);
    ASSERT_FALSE(failed.has_value()) << name;
    EXPECT_EQ(failed.error().to_json().dump(),
              json({{"code", "keyring"}, {"message", "keyring error: the system secret service is not reachable: no bus"}})
                  .dump());
  }
}

TEST_F(AuthCommands, IncompleteSessionsAreRefusedBeforeStoring) {
  json incomplete = session(1);
  incomplete.erase("userId");
  // Bypasses call(), which would record the expected refusal as a test failure.
  auto outcome = router.invoke("auth_store_session", {{"session", incomplete}});
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(secrets_->load("com.quenlar.voice", "supabase-session").value(), std::nullopt);
}

}  // namespace
}  // namespace ulo::app
