#include <gtest/gtest.h>

#include "bridge/page_messages.hpp"

namespace ulo::app {
namespace {

struct RefusedCase {
  const char* name;
  std::string message;
  std::int64_t id;  // the id a rejection can be sent to; 0: none
  std::string error;
};

class RefusedPageCall : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPageCall, NamesTheProblem) {
  const auto call = parse_page_call(GetParam().message);
  ASSERT_FALSE(call.has_value());
  EXPECT_EQ(call.error().id, GetParam().id);
  EXPECT_EQ(call.error().message, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPageCall,
    ::testing::Values(
        RefusedCase{"not_json", "ping", 0, "page message is not a JSON object"},
        RefusedCase{"array", "[1]", 0, "page message is not a JSON object"},
        RefusedCase{"repeated_key", R"({"id":1,"id":2,"command":"ping"})", 0, "page message is not a JSON object"},
        RefusedCase{"no_id", R"({"command":"ping","args":{}})", 0, "page message has no positive integer id"},
        RefusedCase{"zero_id", R"({"id":0,"command":"ping"})", 0, "page message has no positive integer id"},
        RefusedCase{"text_id", R"({"id":"7","command":"ping"})", 0, "page message has no positive integer id"},
        RefusedCase{"no_command", R"({"id":7,"args":{}})", 7, "page message has no command name"},
        RefusedCase{"args_not_object", R"({"id":7,"command":"ping","args":[1]})", 7,
                    "command `ping`: the arguments must be a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageCall, ArgumentsDefaultToAnEmptyObject) {
  const auto call = parse_page_call(R"({"id":3,"command":"history_list"})").value();
  EXPECT_EQ(call.id, 3);
  EXPECT_EQ(call.command, "history_list");
  EXPECT_EQ(call.args, nlohmann::json::object());
  EXPECT_EQ(parse_page_call(R"({"id":4,"command":"x","args":{"limit":5}})")->args["limit"], 5);
}

TEST(PageScripts, CarryTheBridgeStatusAndBody) {
  EXPECT_EQ(reply_script(12, {200, Json("pong")}), R"(window.__uloIpcReply(12, 200, "pong");)");
  EXPECT_EQ(reply_script(3, shell_rejection("unknown command `nope`")),
            R"(window.__uloIpcReply(3, 400, {"code":"shell","message":"unknown command `nope`"});)");
  EXPECT_EQ(event_script("recording:state", Json{{"state", "listening"}}),
            R"(window.__uloIpcEvent && window.__uloIpcEvent("recording:state", {"state":"listening"});)");
}

// A transcript with ill-formed UTF-8 still reaches the page (as U+FFFD), and
// text cannot break out of the JSON literal.
TEST(PageScripts, StayValidScriptForAnyText) {
  const auto script = event_script("transcription:partial", Json{{"text", std::string("caf\xC3") + "\"); alert(1"}});
  EXPECT_EQ(script, "window.__uloIpcEvent && window.__uloIpcEvent(\"transcription:partial\", "
                    "{\"text\":\"caf\xEF\xBF\xBD\\\"); alert(1\"});");
}

}  // namespace
}  // namespace ulo::app
