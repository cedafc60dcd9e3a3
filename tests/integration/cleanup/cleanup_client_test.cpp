#include "services/cleanup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <mutex>
#include <thread>
#include <variant>

#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"
#include "raw_request_server.hpp"
#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::cleanup {
namespace {

using namespace std::chrono_literals;
using testing_support::LoopbackModelServer;
namespace events = testing_support::events;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t index = 0; index < times; ++index) text += piece;
  return text;
}

class CleanupClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  void SetUp() override {
    server.reset();
    ::unsetenv(kKeyEnvironmentVariable);
    connection.endpoints = {server.base_url(), server.base_url(), repeat("ab", 24)};
    connection.timeouts.read_silence = 300ms;
  }
  void TearDown() override {
    server.release();
    ::unsetenv(kKeyEnvironmentVariable);
  }

  void store_key(std::string key) {
    ASSERT_TRUE(secrets.store(kKeyService, kKeyAccount, key));
  }

  Result<std::string> clean_text(std::string text, std::string earlier = {}) {
    Piece piece;
    piece.text = std::move(text);
    piece.earlier_cleaned = std::move(earlier);
    return clean(piece, secrets, [this](const std::string& progress) {
      const std::lock_guard lock(progress_mutex);
      progress_reports.push_back(progress);
    }, connection);
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  testing_support::MemorySecretStore secrets;
  Connection connection;
  std::mutex progress_mutex;
  std::vector<std::string> progress_reports;
};

// What a streamed answer turns into.
struct AnswerCase {
  std::string name;
  std::string input;
  std::vector<std::string> stream;
  std::variant<std::string, std::string_view> expected;  // text to insert, or the error's message
};

class StreamedAnswerTest : public CleanupClientTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(StreamedAnswerTest, GivesTheTextToInsertOrTheFallbackError) {
  const auto& param = GetParam();
  server.stream(param.stream, 2ms);
  const auto result = clean_text(param.input);
  if (const auto* text = std::get_if<std::string>(&param.expected)) {
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(*result, *text);
  } else {
    ASSERT_FALSE(result) << *result;
    EXPECT_EQ(result.error(), AppError(ErrorKind::network, std::string(std::get<std::string_view>(param.expected))));
  }
}

const std::string kFiftyChars = "il faut que je rappelle le client avant jeudi midi";
const std::string kLongInput = repeat("bon alors on verra ça demain ", 9);  // 261 characters

std::vector<std::string> with_chunks(std::vector<std::string> chunks) { return chunks; }

INSTANTIATE_TEST_SUITE_P(
    Answers, StreamedAnswerTest,
    testing::Values(
        AnswerCase{"streamed_in_small_chunks", "euh bonjour à tous",
                   events::answer({" Bon", "jour", " à ", "tous", "."}), std::string("Bonjour à tous.")},
        AnswerCase{"nothing_marker", "euh hmm voilà quoi", events::answer({"∅"}), std::string()},
        AnswerCase{"french_quotes", "salut ça va", events::answer({"« Salut, ", "ça va ? »"}),
                   std::string("Salut, ça va ?")},
        AnswerCase{"empty_answer_short_input", kFiftyChars, events::answer({}), std::string()},
        AnswerCase{"empty_answer_long_input", kLongInput, events::answer({" "}),
                   std::string(llm::trim(kLongInput))},
        AnswerCase{"answer_three_times_longer", kFiftyChars, events::answer({repeat("Voici une réponse. ", 11)}),
                   kFiftyChars},
        AnswerCase{"truncated_at_max_tokens", "un texte beaucoup trop long",
                   with_chunks({events::message_start(), events::text("Un texte"), events::stop_reason("max_tokens"),
                                events::message_stop()}),
                   std::string("un texte beaucoup trop long")},
        AnswerCase{"error_event", "bonjour", with_chunks({events::message_start(), events::text("Bon"), events::error()}),
                   kServerErrorMessage},
        AnswerCase{"no_message_stop", "bonjour",
                   with_chunks({events::message_start(), events::text("Bonjour."), events::stop_reason("end_turn")}),
                   kIncompleteMessage}),
    [](const auto& info) { return info.param.name; });

TEST_F(CleanupClientTest, ProviderRouteSendsTheKeyTheBodyAndPrefixedProgress) {
  store_key("  sk-ant-test-key \n");
  server.stream(events::answer({"Deuxième", " morceau", " ici."}), 60ms);
  const auto bytes_before = privacy::pending_text_bytes();

  const auto result = clean_text(" deuxième morceau ici ", "Premier morceau.");

  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(*result, "Deuxième morceau ici.");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.path, "/v1/messages");
  EXPECT_EQ(request.header("x-api-key"), "sk-ant-test-key");
  EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept"), "text/event-stream");
  EXPECT_FALSE(request.has_header("x-aurelo-token"));
  EXPECT_EQ(privacy::pending_text_bytes() - bytes_before, request.body.size());

  const auto body = nlohmann::json::parse(request.body);
  EXPECT_EQ(body["messages"][0]["content"], "<transcription>deuxième morceau ici</transcription>");
  EXPECT_TRUE(body["system"].get<std::string>().ends_with("<deja_nettoye>Premier morceau.</deja_nettoye>"));

  const std::lock_guard lock(progress_mutex);
  ASSERT_FALSE(progress_reports.empty());
  EXPECT_EQ(progress_reports.front(), "Premier morceau. Deuxième");
  for (const auto& report : progress_reports) EXPECT_TRUE(report.starts_with("Premier morceau. ")) << report;
}

TEST_F(CleanupClientTest, ProxyRouteSendsTheTokenAndNoKey) {
  server.stream(events::answer({"Bonjour."}));
  ASSERT_TRUE(clean_text("bonjour"));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.path, "/functions/v1/aurelo-cleanup");
  EXPECT_EQ(request.header("x-aurelo-token"), repeat("ab", 24));
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept"), "text/event-stream");
  EXPECT_FALSE(request.has_header("x-api-key"));
  EXPECT_FALSE(request.has_header("x-aurelo-warm"));
}

TEST_F(CleanupClientTest, HttpErrorCarriesStatusReasonAndBody) {
  server.answer_with([](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_content("{\"error\":\"invalid token\"}", "application/json");
  });
  const auto result = clean_text("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            AppError(ErrorKind::network, "cleanup HTTP 401 Unauthorized: {\"error\":\"invalid token\"}"));
}

TEST_F(CleanupClientTest, AHugeErrorBodyIsCutBeforeItGoesIntoTheMessage) {
  server.answer_with([](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content(std::string(1024 * 1024, 'e'), "text/plain");
  });
  const auto result = clean_text("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(ErrorKind::network, "cleanup HTTP 500 Internal Server Error: " + std::string(4096, 'e')));
}

TEST_F(CleanupClientTest, ConcurrentCallsEachGetTheirAnswerAndConnectionsAreReused) {
  server.stream(events::answer({"Bonjour", " à", " tous."}), 5ms);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> callers;
    std::atomic<int> answered = 0;
    for (int caller = 0; caller < 4; ++caller) {
      callers.emplace_back([&] {
        const auto result = clean_text("bonjour à tous");
        if (result && *result == "Bonjour à tous.") ++answered;
      });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(answered, 4) << "round " << round;
  }
  EXPECT_EQ(server.requests().size(), 12u);
  EXPECT_LE(server.connections(), 8u) << "later rounds reuse the connections of the first";
}

TEST_F(CleanupClientTest, SilentServerGivesTheTooSlowMessage) {
  server.stream({events::message_start(), events::text("Bon")}, 0ms, /*then_go_silent=*/true);
  const auto started = std::chrono::steady_clock::now();
  const auto result = clean_text("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(ErrorKind::network, std::string(kTooSlowMessage)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST_F(CleanupClientTest, UnreachableOrUnconfiguredRouteFailsBeforeAnyAnswer) {
  const auto bytes_before = privacy::pending_text_bytes();
  connection.endpoints.proxy_base_url.clear();
  const auto unconfigured = clean_text("bonjour");
  ASSERT_FALSE(unconfigured);
  EXPECT_EQ(unconfigured.error().kind(), ErrorKind::network);
  EXPECT_TRUE(unconfigured.error().detail().starts_with("cleanup request failed: ")) << unconfigured.error().detail();
  EXPECT_EQ(privacy::pending_text_bytes(), bytes_before);  // nothing was sent

  connection.endpoints.proxy_base_url = "http://127.0.0.1:1";  // refused
  const auto refused = clean_text("bonjour");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().detail().starts_with("cleanup request failed: ")) << refused.error().detail();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CleanupClientTest, BlankTextSendsNothing) {
  const auto result = clean_text(" \n\t ");
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, "");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CleanupClientTest, SecondCallReusesTheConnection) {
  server.stream(events::answer({"Bonjour."}));
  ASSERT_TRUE(clean_text("bonjour"));
  ASSERT_TRUE(clean_text("bonjour"));
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.connections(), 1u);
}

TEST_F(CleanupClientTest, WarmUpOpensTheRouteWithoutSendingTheKeyOrABody) {
  // Header lines as sent: the key header must go out present and empty.
  testing_support::RawRequestServer raw_server;
  connection.endpoints.provider_base_url = raw_server.base_url();
  connection.endpoints.proxy_base_url = raw_server.base_url();
  const auto bytes_before = privacy::pending_text_bytes();
  for (const auto& key : {std::optional<std::string>("sk-ant-test"), std::optional<std::string>()}) {
    warm_up(llm::resolve_model_service({}, connection.endpoints, key).value(), connection.timeouts);
  }
  const auto requests = raw_server.requests();
  ASSERT_EQ(requests.size(), 2u);

  EXPECT_EQ(requests[0].request_line, "POST /v1/messages HTTP/1.1");
  EXPECT_EQ(requests[0].header("x-api-key"), std::optional<std::string>("")) << "the key header is sent, empty";
  EXPECT_EQ(requests[0].header("x-aurelo-token"), std::nullopt);
  EXPECT_EQ(requests[0].body, "");

  EXPECT_EQ(requests[1].request_line, "POST /functions/v1/aurelo-cleanup HTTP/1.1");
  EXPECT_EQ(requests[1].header("x-aurelo-token"), repeat("ab", 24));
  EXPECT_EQ(requests[1].header("x-aurelo-warm"), "1");
  EXPECT_EQ(requests[1].header("x-api-key"), std::nullopt);
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(privacy::pending_text_bytes(), bytes_before);
}

// Which key is used, and so which route.
struct KeyCase {
  std::string name;
  std::optional<std::string> stored;
  bool store_broken;
  std::optional<std::string> environment;
  std::optional<std::string> expected_key;
};

class ReadKeyTest : public CleanupClientTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ReadKeyTest, StoreFirstThenEnvironment) {
  const auto& param = GetParam();
  if (param.stored) store_key(*param.stored);
  if (param.store_broken) secrets.fail_with("the secret service is not running");
  if (param.environment) ::setenv(kKeyEnvironmentVariable, param.environment->c_str(), 1);
  EXPECT_EQ(read_key(secrets), param.expected_key);

  server.stream(events::answer({"Bonjour."}));
  ASSERT_TRUE(clean_text("bonjour"));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.path, param.expected_key ? "/v1/messages" : "/functions/v1/aurelo-cleanup");
  EXPECT_EQ(request.header("x-api-key"), param.expected_key.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadKeyTest,
    testing::Values(KeyCase{"stored_key_trimmed", " sk-ant-stored ", false, "sk-ant-env", "sk-ant-stored"},
                    KeyCase{"blank_stored_falls_back_to_environment", "  ", false, " sk-ant-env\n", "sk-ant-env"},
                    KeyCase{"environment_only", std::nullopt, false, "sk-ant-env", "sk-ant-env"},
                    KeyCase{"broken_store_uses_environment", std::nullopt, true, "sk-ant-env", "sk-ant-env"},
                    KeyCase{"broken_store_no_environment_uses_proxy", std::nullopt, true, std::nullopt, std::nullopt},
                    KeyCase{"blank_environment_uses_proxy", std::nullopt, false, "   ", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ulo::cleanup
