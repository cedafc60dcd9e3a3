/*
 * Checks the router at its boundary: what it refuses by itself, what it passes to handlers and
 * what it makes of their failures. invoke() gives two nested results. The outer one fails when the
 * command is unknown or its arguments do not fit the declared ones; the inner one holds the
 * handler's answer, or an error made from its exception.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

struct RejectionCase {
  std::string command;
  json args;
  std::string message;
};

class RouterRejects : public ::testing::TestWithParam<RejectionCase> {};

// The three handlers share one flag, so it stays false only if the rejection came before whichever
// handler the case names.
TEST_P(RouterRejects, BeforeAnyHandlerRuns) {
  CommandRouter router;
  bool ran = false;
  router.add("ping", {}, [&](const Args&) -> Result<Json> {
    ran = true;
    return Json("pong");
  });
  router.add("history_get", {arg::text("id")}, [&](const Args&) -> Result<Json> {
    ran = true;
    return Json(nullptr);
  });
  router.add("history_list", {arg::optional_unsigned("limit")}, [&](const Args&) -> Result<Json> {
    ran = true;
    return Json::array();
  });
  const auto outcome = router.invoke(GetParam().command, GetParam().args);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, GetParam().message);
  EXPECT_FALSE(ran);
}

// Names match exactly, so a capital or a trailing space is enough to make one unknown. The array
// is refused even for ping, which declares no arguments, and -1 is an integer but not an unsigned
// one.
INSTANTIATE_TEST_SUITE_P(
    Router, RouterRejects,
    ::testing::Values(RejectionCase{"Ping", json::object(), "unknown command `Ping`"},
                      RejectionCase{"ping ", json::object(), "unknown command `ping `"},
                      RejectionCase{"ping", json::array(), "command `ping`: arguments must be a JSON object"},
                      RejectionCase{"history_get", json::object(), "command `history_get`: missing argument `id`"},
                      RejectionCase{"history_get", json{{"id", 7}},
                                    "command `history_get`: invalid argument `id`: expected a string"},
                      RejectionCase{"history_list", json{{"limit", -1}},
                                    "command `history_list`: invalid argument `limit`: expected an unsigned integer"}));

TEST(Router, OptionalArgumentsMayBeAbsentOrNull) {
  CommandRouter router;
  router.add("history_list", {arg::optional_unsigned("limit")}, [](const Args& args) -> Result<Json> {
    // Absent and null both arrive as no value, so the default of 50 applies; a given 3 passes
    // through.
    return Json(args.optional<std::uint64_t>("limit").value_or(50));
  });
  for (const auto& [args, expected] : std::vector<std::pair<json, int>>{
           {json::object(), 50}, {json{{"limit", nullptr}}, 50}, {json{{"limit", 3}}, 3}}) {
    EXPECT_EQ(router.invoke("history_list", args).value().value(), expected) << args;
  }
}

TEST(Router, HandlerErrorsKeepTheirKindAndCrashesBecomeInternal) {
  CommandRouter router;
  router.add("failing", {}, [](const Args&) -> Result<Json> {
    return fail(ErrorKind::not_found, "nothing here");
  });
  router.add("crashing", {}, [](const Args&) -> Result<Json> { throw std::runtime_error("boom"); });
  // Both calls succeed at the outer layer, because the command was found and its handler ran.
  const auto failing = router.invoke("failing", json::object()).value();
  EXPECT_EQ(failing.error().to_json().dump(), R"({"code":"not_found","message":"not found: nothing here"})");
  const auto crashing = router.invoke("crashing", json::object()).value();
  // The exception does not leave invoke(): its text ends up behind the command's name in an
  // internal error.
  EXPECT_EQ(crashing.error().message(), "internal error: command `crashing` crashed: boom");
}

TEST(CommandTable, PingAnswersPong) {
  testing_support::AppFixture fixture;
  const auto router = build_command_table(fixture.state());
  EXPECT_EQ(router.invoke("ping", json::object()).value().value(), "pong");
}

}  // namespace
}  // namespace ulo::app
