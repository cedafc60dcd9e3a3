/*
 * Extracts the answer text from a streamed reply in either of two protocols. Each chunk is cut
 * into blocks, and the protocol's own method appends their text and updates the flags that say how
 * the reply ended. Once a server error is seen, later blocks add nothing.
 */
#include "ulo/llm/answer_reader.hpp"

#include "ulo/llm/chat_chunks.hpp"

namespace ulo::llm {

AnswerReader::AnswerReader(Protocol protocol) : protocol_(protocol) {}

std::string AnswerReader::feed(std::string_view chunk) {
  std::string text;
  for (const auto& block : blocks_.feed(chunk)) {
    if (server_error_) break;
    if (protocol_ == Protocol::messages) {
      take_messages_block(block, text);
    } else {
      take_chat_block(block, text);
    }
  }
  return text;
}

void AnswerReader::take_messages_block(std::string_view block, std::string& text) {
  for (const auto& event : parse_event_block(block)) {
    if (const auto fragment = events_.take(event)) text.append(*fragment);
    complete_ = events_.complete();
    truncated_ = events_.truncated();
    server_error_ = events_.server_error();
    if (server_error_) return;
  }
}

void AnswerReader::take_chat_block(std::string_view block, std::string& text) {
  for (const auto data : data_values(block)) {
    const auto chunk = parse_chat_chunk(data);
    if (!chunk) continue;
    if (chunk->error) {
      server_error_ = true;
      return;
    }
    // Content after the end is dropped, but the chunk is still checked for an error or a "length"
    // finish.
    if (chunk->content && !complete_) text.append(reasoning_.feed(*chunk->content));
    if (chunk->finish_reason == "length") truncated_ = true;
    if (chunk->done || chunk->finish_reason) end_chat_answer(text);
  }
}

void AnswerReader::end_chat_answer(std::string& text) {
  // A finish reason and the done marker can both arrive; this keeps the held-back text from being
  // flushed twice.
  if (complete_) return;
  complete_ = true;
  text.append(reasoning_.flush());
}

}  // namespace ulo::llm
