#include "ulo/llm/stream_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulo::llm {
namespace {

StreamEvent text_delta(std::string text) {
  return {"content_block_delta", StreamDelta{"text_delta", std::move(text), std::nullopt}};
}

struct BlockCase {
  std::string name;
  std::string block;
  std::vector<StreamEvent> expected;
};

class EventBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(EventBlockTest, ParsesDataLinesOnly) { EXPECT_EQ(parse_event_block(GetParam().block), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Blocks, EventBlockTest,
    testing::Values(
        BlockCase{"event_line_ignored",
                  "event: content_block_delta\ndata: "
                  "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Bon\"}}",
                  {text_delta("Bon")}},
        BlockCase{"no_space_after_colon", "data:{\"type\":\"message_stop\"}", {{"message_stop", std::nullopt}}},
        BlockCase{"carriage_return_lines", "event: ping\rdata: {\"type\":\"ping\"}\r\ndata:{\"type\":\"message_stop\"}",
                  {{"ping", std::nullopt}, {"message_stop", std::nullopt}}},
        BlockCase{"leading_blanks_skipped", "data: \t {\"type\":\"message_stop\"}\r", {{"message_stop", std::nullopt}}},
        BlockCase{"unparsable_line_ignored", "data: {not json\ndata: {\"type\":\"ping\"}", {{"ping", std::nullopt}}},
        BlockCase{"type_required", "data: {\"delta\":{\"text\":\"x\"}}", {}},
        BlockCase{"wrong_field_type_refused", "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":3}}", {}},
        BlockCase{"stop_reason_and_null_fields",
                  "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\",\"stop_sequence\":null}}",
                  {{"message_delta", StreamDelta{std::nullopt, std::nullopt, "max_tokens"}}}},
        BlockCase{"error_event", "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}",
                  {{"error", std::nullopt}}}),
    [](const auto& info) { return info.param.name; });

std::string with_line_ends(std::string_view stream, std::string_view line_end) {
  std::string out;
  for (const char c : stream) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

// The same stream cut at every possible place, and byte by byte, must give
// the same events: chunk boundaries fall inside lines, inside UTF-8
// sequences, inside a "\r\n" and between the two line ends of a block end.
// Proxies rewrite line ends: "\n", "\r\n" and "\r" frame alike.
TEST(EventStreamReaderTest, ChunkBoundariesAndLineEndsDoNotMatter) {
  const std::string stream =
      "event: message_start\ndata: {\"type\":\"message_start\"}\n\n"
      "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\","
      "\"text\":\"Ça « marche »\"}}\n\n"
      "data:{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\" ∅ bien\"}}\n\n"
      ": comment\n\n"
      "data: {\"type\":\"message_stop\"}\n\n"
      "data: {\"type\":\"ping\"}";  // no block end yet: not delivered
  const std::vector<StreamEvent> expected{
      {"message_start", std::nullopt}, text_delta("Ça « marche »"), text_delta(" ∅ bien"), {"message_stop", std::nullopt}};

  for (const std::string_view line_end : {"\n", "\r\n", "\r"}) {
    const auto framed = with_line_ends(stream, line_end);
    for (std::size_t cut = 0; cut <= framed.size(); ++cut) {
      EventStreamReader reader;
      auto events = reader.feed(std::string_view(framed).substr(0, cut));
      for (auto& event : reader.feed(std::string_view(framed).substr(cut))) events.push_back(event);
      ASSERT_EQ(events, expected) << "cut at " << cut << " with line end " << testing::PrintToString(line_end);
    }
    EventStreamReader reader;
    std::vector<StreamEvent> events;
    for (const char byte : framed) {
      for (auto& event : reader.feed(std::string_view(&byte, 1))) events.push_back(event);
    }
    EXPECT_EQ(events, expected) << testing::PrintToString(line_end);
  }
}

// A block that never ends is not kept growing: past 1 MiB it is dropped and
// the stream goes on with the next block.
TEST(EventStreamReaderTest, OversizedBlockIsDroppedAndReadingGoesOn) {
  EventStreamReader reader;
  const std::string filler(64 * 1024, 'x');
  std::vector<StreamEvent> events;
  for (int line = 0; line < 40; ++line) {
    for (auto& event : reader.feed("data: {\"type\":\"ping\",\"pad\":\"" + filler + "\"}\r\n")) events.push_back(event);
  }
  for (auto& event : reader.feed("\r\ndata: {\"type\":\"message_stop\"}\r\n\r\n")) events.push_back(event);
  EXPECT_EQ(events, (std::vector<StreamEvent>{{"message_stop", std::nullopt}}));
}

TEST(EventStreamReaderTest, InvalidUtf8BlockIsSkippedAlone) {
  EventStreamReader reader;
  const auto events = reader.feed(
      "data: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xC3\x28\"}}\n\n"
      "data: {\"type\":\"message_stop\"}\n\n");
  EXPECT_EQ(events, (std::vector<StreamEvent>{{"message_stop", std::nullopt}}));
}

}  // namespace
}  // namespace ulo::llm
