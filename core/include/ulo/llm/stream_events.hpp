#pragma once
// The model's streamed answer: server-sent events cut into blocks at a blank
// line, each "data:" line holding one JSON event. Lines end with "\r\n", "\r"
// or "\n" (proxies rewrite them). Shared by cleanup and command mode.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::llm {

struct StreamDelta {
  std::optional<std::string> type;         // "text_delta" carries text
  std::optional<std::string> text;         // the text fragment
  std::optional<std::string> stop_reason;  // "max_tokens" when the answer was cut
  bool operator==(const StreamDelta&) const = default;
};

struct StreamEvent {
  std::string type;  // "content_block_delta", "message_stop", "error", ...
  std::optional<StreamDelta> delta;
  bool operator==(const StreamEvent&) const = default;
};

// Parses the JSON of one event; nullopt when it is not an event (no string
// `type`, or a field of the wrong type).
std::optional<StreamEvent> parse_stream_event(std::string_view json);

// The events of one block: every "data:" line (one space after the colon
// optional) whose value parses. Other lines ("event: ...") are ignored.
std::vector<StreamEvent> parse_event_block(std::string_view block);

// What the events of one answer have said so far: its end, its cut at the
// token limit, a server error. Text fragments are handed back to the caller.
class AnswerEvents {
 public:
  // Takes one event; returns the text it carries (a "text_delta"), if any.
  std::optional<std::string_view> take(const StreamEvent& event);

  bool complete() const { return complete_; }
  bool truncated() const { return truncated_; }
  bool server_error() const { return server_error_; }

 private:
  bool complete_ = false;
  bool truncated_ = false;
  bool server_error_ = false;
};

// Incremental reader of server-sent event blocks: chunks arrive cut anywhere
// (inside a line, inside a UTF-8 sequence, between the two line feeds);
// complete blocks come out, their lines each ended by "\n". Blocks that are
// not valid UTF-8, or larger than 1 MiB, are skipped whole.
class EventBlockReader {
 public:
  std::vector<std::string> feed(std::string_view chunk);

 private:
  void append_to_line(std::string_view text);
  void end_line(std::vector<std::string>& blocks);

  std::string block_;
  bool line_started_ = false;
  bool after_carriage_return_ = false;
  bool oversized_ = false;
};

// The values of a block's "data" lines (one space after the colon optional).
std::vector<std::string_view> data_values(std::string_view block);

// The Messages events of the blocks a chunk completes.
class EventStreamReader {
 public:
  std::vector<StreamEvent> feed(std::string_view chunk);

 private:
  EventBlockReader blocks_;
};

}  // namespace ulo::llm
