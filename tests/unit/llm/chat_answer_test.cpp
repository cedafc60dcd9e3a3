// Chat Completions answers as real OpenAI-compatible servers stream them,
// read whole and byte by byte, with reasoning left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/llm/answer_reader.hpp"
#include "ulo/llm/chat_chunks.hpp"

namespace ulo::llm {
namespace {

std::string chunk(std::string_view delta, std::string_view finish = "null") {
  return std::string("data: {\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"index\":0,"
                     "\"delta\":") +
         std::string(delta) + ",\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}
std::string content(std::string_view text) { return chunk("{\"content\":\"" + std::string(text) + "\"}"); }

struct ChatCase {
  std::string name;
  std::string stream;
  std::string text;
  bool complete;
  bool truncated = false;
  bool server_error = false;
};

class ChatAnswerTest : public testing::TestWithParam<ChatCase> {};

void expect_reads(AnswerReader& reader, const ChatCase& param, const std::string& text) {
  EXPECT_EQ(text, param.text);
  EXPECT_EQ(reader.complete(), param.complete);
  EXPECT_EQ(reader.truncated(), param.truncated);
  EXPECT_EQ(reader.server_error(), param.server_error);
}

TEST_P(ChatAnswerTest, WholeAndByteByByte) {
  AnswerReader whole(Protocol::chat_completions);
  expect_reads(whole, GetParam(), whole.feed(GetParam().stream));
  AnswerReader bytes(Protocol::chat_completions);
  std::string text;
  for (const char c : GetParam().stream) text += bytes.feed(std::string_view(&c, 1));
  expect_reads(bytes, GetParam(), text);
}

const std::string kDone = "data: [DONE]\n\n";

INSTANTIATE_TEST_SUITE_P(
    Chat, ChatAnswerTest,
    testing::Values(
        ChatCase{"role_first_then_text",
                 chunk(R"({"role":"assistant","content":""})") + content("Bon") + content("jour.") +
                     chunk("{}", "\"stop\"") + kDone,
                 "Bonjour.", true},
        ChatCase{"null_and_empty_deltas",
                 chunk(R"({"role":"assistant"})") + chunk(R"({"content":null})") + content("Oui") + chunk("{}") + kDone,
                 "Oui", true},
        ChatCase{"usage_chunk_without_choices",
                 content("Oui") + chunk("{}", "\"stop\"") +
                     "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":9,\"completion_tokens\":1}}\n\n" + kDone,
                 "Oui", true},
        ChatCase{"comments_and_crlf_framing",
                 ": keep-alive\r\n\r\ndata: {\"choices\":[{\"delta\":{\"content\":\"Oui\"}}]}\r\n\r\ndata: [DONE]\r\n\r\n",
                 "Oui", true},
        ChatCase{"done_without_finish_reason", content("Oui") + kDone, "Oui", true},
        ChatCase{"finish_reason_without_done", content("Oui") + chunk("{}", "\"stop\""), "Oui", true},
        ChatCase{"cut_at_length", content("Un texte") + chunk("{}", "\"length\"") + kDone, "Un texte", true, true},
        ChatCase{"stream_cut_without_end", content("Bonjour"), "Bonjour", false},
        ChatCase{"error_object_mid_stream",
                 content("Bon") + "data: {\"error\":{\"message\":\"model overloaded\"}}\n\n" + content("jour"), "Bon",
                 false, false, true},
        ChatCase{"think_block_across_chunks",
                 content("<thi") + content("nk>Le user veut") + content(" une phrase.</th") + content("ink>\\n\\nBonjour.") +
                     kDone,
                 "\n\nBonjour.", true},
        ChatCase{"only_reasoning_is_empty", content("<think>hmm") + content(" voyons</think>") + kDone, "", true},
        ChatCase{"unclosed_think_is_dropped", content("<think>hmm, voyons") + kDone, "", true},
        ChatCase{"reasoning_fields_ignored",
                 chunk(R"({"reasoning_content":"Je réfléchis"})") + chunk(R"({"reasoning":"encore"})") + content("Oui") +
                     kDone,
                 "Oui", true},
        ChatCase{"angle_bracket_that_is_no_tag", content("a <") + content("b") + content(" c <th") + kDone, "a <b c <th",
                 true}),
    [](const auto& info) { return info.param.name; });

TEST(ChatChunks, ErrorBodyMessages) {
  EXPECT_EQ(error_body_message(R"({"error":{"message":"model 'x' not found","type":"api_error"}})"),
            "model 'x' not found");
  EXPECT_EQ(error_body_message(R"({"error":"unauthorized"})"), "unauthorized");
  EXPECT_EQ(error_body_message(R"({"message":"Unauthorized"})"), "Unauthorized");
  EXPECT_EQ(error_body_message("<html><body>502 Bad Gateway</body></html>"), std::nullopt);
}

}  // namespace
}  // namespace ulo::llm
