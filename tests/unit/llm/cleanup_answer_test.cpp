#include "ulo/llm/cleanup_answer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/json_text.hpp"

namespace ulo::cleanup {
namespace {

using namespace std::chrono_literals;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t index = 0; index < times; ++index) text += piece;
  return text;
}

struct PostProcessCase {
  std::string name;
  std::string answer;
  std::string input;
  std::string expected;
};

class PostProcessTest : public testing::TestWithParam<PostProcessCase> {};

TEST_P(PostProcessTest, DecidesTheTextToInsert) {
  EXPECT_EQ(post_process(GetParam().answer, GetParam().input), GetParam().expected);
}

const std::string kFifty = repeat("abcde", 10);
const std::string kThirty = repeat("abcde", 6);

INSTANTIATE_TEST_SUITE_P(
    Rules, PostProcessTest,
    testing::Values(PostProcessCase{"plain_answer_trimmed", "\n Bonjour. \n", "bonjour", "Bonjour."},
                    PostProcessCase{"nothing_marker", "∅", "euh hmm", ""},
                    PostProcessCase{"nothing_marker_with_spaces", "  ∅\n", "euh hmm", ""},
                    PostProcessCase{"french_quotes_removed", "« Bonjour. »", "bonjour", "Bonjour."},
                    PostProcessCase{"straight_quotes_removed", "\" Salut ! \"", "salut", "Salut !"},
                    PostProcessCase{"curly_quotes_removed", "“Oui.”", "oui", "Oui."},
                    PostProcessCase{"quoted_nothing_marker", "«∅»", "euh", ""},
                    PostProcessCase{"mismatched_quotes_kept", "« Oui. \"", "oui", "« Oui. \""},
                    PostProcessCase{"lone_quote_kept", "\"", "guillemet", "\""},
                    PostProcessCase{"empty_answer_long_input", "", repeat("a", 250), repeat("a", 250)},
                    PostProcessCase{"empty_answer_short_input", " ", kFifty, ""},
                    PostProcessCase{"empty_after_quotes_long_input", "\"\"", repeat("é", 201), repeat("é", 201)},
                    PostProcessCase{"length_guard_applies", repeat("x", 200), kFifty, kFifty},
                    PostProcessCase{"length_guard_short_input", repeat("x", 200), kThirty, repeat("x", 200)},
                    PostProcessCase{"length_guard_counts_chars_not_bytes", repeat("é", 150), kFifty, repeat("é", 150)},
                    PostProcessCase{"length_guard_boundary", repeat("x", 120), repeat("y", 40), repeat("x", 120)}),
    [](const auto& info) { return info.param.name; });

TEST(RequestBodyTest, KeysInWireOrderAndTemperatureOnlyForHaiku) {
  const auto haiku = request_body(CleanupModel::haiku, "système", "<transcription>x</transcription>");
  ASSERT_TRUE(haiku);
  EXPECT_EQ(*haiku,
            "{\"model\":\"claude-haiku-4-5\",\"max_tokens\":4096,\"temperature\":0.2,\"system\":\"système\","
            "\"stream\":true,\"messages\":[{\"role\":\"user\",\"content\":\"<transcription>x</transcription>\"}]}");
  const auto sonnet = request_body(CleanupModel::sonnet, "s", "m");
  ASSERT_TRUE(sonnet);
  EXPECT_EQ(*sonnet,
            "{\"model\":\"claude-sonnet-5\",\"max_tokens\":4096,\"system\":\"s\",\"stream\":true,"
            "\"messages\":[{\"role\":\"user\",\"content\":\"m\"}]}");
  EXPECT_FALSE(request_body(CleanupModel::haiku, "s", "\xFF"));
}

std::string text_event(std::string_view text) {
  nlohmann::json event{{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", text}}}};
  return "event: content_block_delta\ndata: " + event.dump() + "\n\n";
}

const std::string kStop = "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
const std::string kMaxTokens =
    "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}\n\n";
const std::string kError = "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}\n\n";

// A stream driven by a hand-held clock, recording every progress report.
class AnswerStreamTest : public testing::Test {
 protected:
  AnswerStream stream{[this](const std::string& text) { reports.push_back(text); }};
  std::vector<std::string> reports;
  AnswerStream::Clock::time_point now{};

  void feed_at(std::chrono::milliseconds at, const std::string& chunk) {
    EXPECT_TRUE(stream.feed(chunk, now + at));
  }
};

TEST_F(AnswerStreamTest, ProgressIsImmediateThenAtMostEveryFiftyMilliseconds) {
  feed_at(0ms, text_event(" Bon"));
  feed_at(10ms, text_event("jour"));
  feed_at(49ms, text_event(" à"));
  feed_at(50ms, text_event(" tous"));
  feed_at(60ms, text_event("."));
  feed_at(100ms, kStop);
  EXPECT_EQ(reports, (std::vector<std::string>{" Bon", " Bonjour à tous"}));
  EXPECT_EQ(stream.finish("bonjour a tous"), "Bonjour à tous.");
}

TEST_F(AnswerStreamTest, NothingMarkerNeverReportsProgress) {
  feed_at(0ms, text_event("  "));
  feed_at(60ms, text_event("∅"));
  feed_at(200ms, text_event(" "));
  feed_at(300ms, kStop);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(stream.finish("euh hmm"), "");
}

TEST_F(AnswerStreamTest, TruncatedAnswerGivesBackTheInput) {
  feed_at(0ms, text_event("Début de réponse"));
  feed_at(1ms, kMaxTokens);
  feed_at(2ms, kStop);
  EXPECT_EQ(stream.finish("le texte dicté"), "le texte dicté");
}

TEST_F(AnswerStreamTest, StreamWithoutStopIsIncompleteEvenWithText) {
  feed_at(0ms, text_event("Bonjour."));
  const auto result = stream.finish("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(ErrorKind::network, std::string(kIncompleteMessage)));
}

TEST_F(AnswerStreamTest, ErrorEventStopsAtOnce) {
  feed_at(0ms, text_event("Bon"));
  EXPECT_FALSE(stream.feed(kError + kStop, now));
  const auto result = stream.finish("bonjour");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError(ErrorKind::network, std::string(kServerErrorMessage)));
}

}  // namespace
}  // namespace ulo::cleanup
