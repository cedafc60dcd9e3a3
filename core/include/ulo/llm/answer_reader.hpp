#pragma once
// One streamed model answer, whichever protocol carries it: the text it adds
// chunk by chunk (reasoning left out) and how it ended. Cleanup and command
// mode read their answers through it and apply their own rules.

#include <string>
#include <string_view>

#include "ulo/llm/protocol.hpp"
#include "ulo/llm/reasoning_filter.hpp"
#include "ulo/llm/stream_events.hpp"

namespace ulo::llm {

class AnswerReader {
 public:
  explicit AnswerReader(Protocol protocol = Protocol::messages);

  // Feeds one body chunk; returns the answer text it added (often empty).
  // Nothing is read after a server error.
  std::string feed(std::string_view chunk);

  bool complete() const { return complete_; }
  bool truncated() const { return truncated_; }
  bool server_error() const { return server_error_; }

 private:
  void take_messages_block(std::string_view block, std::string& text);
  void take_chat_block(std::string_view block, std::string& text);
  void end_chat_answer(std::string& text);

  Protocol protocol_;
  EventBlockReader blocks_;
  AnswerEvents events_;
  ReasoningFilter reasoning_;
  bool complete_ = false;
  bool truncated_ = false;
  bool server_error_ = false;
};

}  // namespace ulo::llm
