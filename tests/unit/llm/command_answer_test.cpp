#include "ulo/llm/command_answer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ulo::command {
namespace {

using namespace std::chrono_literals;

std::string text_event(std::string_view text) {
  nlohmann::json event{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text}}}};
  return "event: content_block_delta\ndata: " + event.dump() + "\n\n";
}

const std::string kStop = "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
const std::string kMaxTokens =
    "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}\n\n";
const std::string kEndTurn =
    "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n";
const std::string kError = "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}\n\n";

struct PostProcessCase {
  std::string name;
  std::string answer;
  std::string expected;
};

class CommandPostProcessTest : public testing::TestWithParam<PostProcessCase> {};

TEST_P(CommandPostProcessTest, TrimsAndUnwrapsOnce) { EXPECT_EQ(post_process(GetParam().answer), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Answers, CommandPostProcessTest,
    testing::Values(PostProcessCase{"trimmed", "\n  Bonjour Madame.  \n", "Bonjour Madame."},
                    PostProcessCase{"french_quotes", "« Bonjour. »", "Bonjour."},
                    PostProcessCase{"straight_quotes", "\" Salut ! \"", "Salut !"},
                    PostProcessCase{"single_quotes", "'ok'", "ok"},
                    PostProcessCase{"curly_quotes", "“Oui.”", "Oui."},
                    PostProcessCase{"only_one_pair_removed", "«« a »»", "« a »"},
                    PostProcessCase{"mismatched_kept", "« Oui. \"", "« Oui. \""},
                    PostProcessCase{"lone_quote_kept", "\"", "\""},
                    PostProcessCase{"lone_french_quote_kept", " « ", "«"},
                    PostProcessCase{"quoted_nothing", "\"  \"", ""},
                    PostProcessCase{"no_nothing_marker_rule", "∅", "∅"}),
    [](const auto& info) { return info.param.name; });

// A stream driven by a hand-held clock, recording every progress report.
class CommandAnswerTest : public testing::Test {
 protected:
  CommandAnswer answer{[this](const std::string& text) { reports.push_back(text); }};
  std::vector<std::string> reports;
  CommandAnswer::Clock::time_point start = CommandAnswer::Clock::now();

  void feed_at(std::chrono::milliseconds at, const std::string& chunk) { EXPECT_TRUE(answer.feed(chunk, start + at)); }
};

TEST_F(CommandAnswerTest, FirstFragmentShowsAtOnceThenAtMostEveryFiftyMilliseconds) {
  feed_at(0ms, text_event(" Madame"));
  feed_at(10ms, text_event(","));
  feed_at(49ms, text_event(" je"));
  feed_at(50ms, text_event(" vous"));
  feed_at(60ms, text_event(" écris."));
  feed_at(61ms, kEndTurn);
  feed_at(62ms, kStop);
  EXPECT_EQ(reports, (std::vector<std::string>{" Madame", " Madame, je vous"}));
  EXPECT_EQ(answer.finish(), "Madame, je vous écris.");
}

TEST_F(CommandAnswerTest, EventsCutAcrossChunksStillCount) {
  const auto whole = text_event("« Très ") + text_event("formel »") + kStop;
  for (std::size_t at = 0; at < whole.size(); at += 7) feed_at(0ms, whole.substr(at, 7));
  EXPECT_EQ(answer.finish(), "Très formel");
}

struct EndingCase {
  std::string name;
  std::vector<std::string> chunks;
  AppError expected_error;
};

class CommandAnswerEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(CommandAnswerEndingTest, BadEndingsAreNetworkErrors) {
  CommandAnswer answer({});
  for (const auto& chunk : GetParam().chunks) answer.feed(chunk, CommandAnswer::Clock::now());
  const auto result = answer.finish();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().expected_error);
  EXPECT_EQ(result.error().kind(), ErrorKind::network);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CommandAnswerEndingTest,
    testing::Values(
        EndingCase{"no_message_stop", {text_event("Bonjour")},
                   AppError(Refusal::command_answer_incomplete, std::string(kIncompleteMessage))},
        EndingCase{"max_tokens_without_stop", {text_event("Bonj"), kMaxTokens},
                   AppError(Refusal::command_answer_too_long, std::string(kTruncatedMessage))},
        EndingCase{"max_tokens_then_stop", {text_event("Bonj"), kMaxTokens, kStop},
                   AppError(Refusal::command_answer_too_long, std::string(kTruncatedMessage))},
        EndingCase{"server_error", {text_event("Bonj"), kError, kStop},
                   AppError(ErrorKind::network, std::string(kServerErrorMessage))},
        EndingCase{"empty_answer", {text_event("  \n"), kStop},
                   AppError(ErrorKind::network, std::string(kEmptyOutputMessage))},
        EndingCase{"quotes_only", {text_event("«»"), kStop},
                   AppError(ErrorKind::network, std::string(kEmptyOutputMessage))}),
    [](const auto& info) { return info.param.name; });

TEST(CommandAnswerStopTest, ServerErrorStopsTheExchange) {
  CommandAnswer answer({});
  EXPECT_TRUE(answer.feed(text_event("a"), CommandAnswer::Clock::now()));
  EXPECT_FALSE(answer.feed(kError + text_event("b"), CommandAnswer::Clock::now()));
}

}  // namespace
}  // namespace ulo::command
