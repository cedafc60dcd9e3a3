/*
 * Turns the raw bytes of a server-sent event stream into typed events and picks the answer text
 * out of them. Chunks may break anywhere, so bytes are first gathered into blocks ended by a blank
 * line; each block's data lines are then parsed as JSON. Blocks that are too large or not valid
 * UTF-8, and payloads that do not have the expected shape, are skipped without ending the stream.
 * The reader keeps its state between calls, so chunks must be fed in order. The events are finally
 * read for text, errors, truncation and the end of the message.
 */
#include "ulo/llm/stream_events.hpp"

#include <unicode/utf8.h>

#include "ulo/json_text.hpp"

namespace ulo::llm {
namespace {

constexpr std::string_view kDataField = "data:";
constexpr std::size_t kInitialBufferCapacity = 4096;
// An event larger than this is not an answer fragment: it is dropped rather
// than buffered until the request's total time-out.
constexpr std::size_t kMaxBlockBytes = 1024 * 1024;

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The ICU macro works with 32-bit offsets; blocks are capped near 1 MiB, well inside that range.
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 code_point;
    // Advances offset past one code point and sets code_point to a negative value when the bytes
    // are malformed, including a sequence cut off at the end.
    U8_NEXT(bytes, offset, length, code_point);
    if (code_point < 0) return false;
  }
  return true;
}

// A JSON member that must be a string when present; null counts as absent.
// Returns false when the member has another type.
bool read_optional_string(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  const auto member = object.find(key);
  // Reports success but leaves out untouched, so the caller sees an empty optional for a missing
  // or null member.
  if (member == object.end() || member->is_null()) return true;
  if (!member->is_string()) return false;
  out = member->get<std::string>();
  return true;
}

std::optional<StreamDelta> parse_delta(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  StreamDelta delta;
  if (!read_optional_string(value, "type", delta.type) || !read_optional_string(value, "text", delta.text) ||
      !read_optional_string(value, "stop_reason", delta.stop_reason)) {
    return std::nullopt;
  }
  return delta;
}

// The value of a "data" field line (one optional space after the colon), or
// nullopt for any other line.
std::optional<std::string_view> data_value(std::string_view line) {
  if (!line.starts_with(kDataField)) return std::nullopt;
  auto value = line.substr(kDataField.size());
  // Removes one space only: "data:  x" with two spaces yields " x".
  if (value.starts_with(' ')) value.remove_prefix(1);
  return value;
}

}  // namespace

// An event needs a string "type" to be accepted. A missing or null delta is allowed, but a delta
// with a wrong shape rejects the whole event, so callers never see one that is half read.
std::optional<StreamEvent> parse_stream_event(std::string_view json) {
  const auto parsed = parse_json(json);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto type = parsed->find("type");
  if (type == parsed->end() || !type->is_string()) return std::nullopt;
  StreamEvent event{type->get<std::string>(), std::nullopt};
  if (const auto delta = parsed->find("delta"); delta != parsed->end() && !delta->is_null()) {
    event.delta = parse_delta(*delta);
    if (!event.delta) return std::nullopt;
  }
  return event;
}

std::vector<std::string_view> data_values(std::string_view block) {
  std::vector<std::string_view> values;
  while (!block.empty()) {
    // "\r\n" is split twice here, which leaves an empty line between the two characters; it is no
    // data line, so it adds nothing. The returned values are views into block.
    const auto line_end = block.find_first_of("\r\n");
    const auto line = block.substr(0, line_end);
    block = line_end == std::string_view::npos ? std::string_view{} : block.substr(line_end + 1);
    if (const auto value = data_value(line)) values.push_back(*value);
  }
  return values;
}

std::vector<StreamEvent> parse_event_block(std::string_view block) {
  std::vector<StreamEvent> events;
  // Each data line is parsed as a JSON document of its own; several lines in a block are not
  // joined.
  for (const auto payload : data_values(block)) {
    const auto first = payload.find_first_not_of(" \t");
    // A payload of blanks has no JSON in it, and substr with npos as its start would throw.
    if (first == std::string_view::npos) continue;
    if (auto event = parse_stream_event(payload.substr(first))) events.push_back(std::move(*event));
  }
  return events;
}

std::vector<std::string> EventBlockReader::feed(std::string_view chunk) {
  // Reserves once up front so that small fragments do not make the buffer grow again and again.
  if (block_.capacity() < kInitialBufferCapacity) block_.reserve(kInitialBufferCapacity);
  std::vector<std::string> blocks;
  while (!chunk.empty()) {
    // "\r\n" is one line end even when a chunk ends between the two.
    if (after_carriage_return_ && chunk.front() == '\n') chunk.remove_prefix(1);
    after_carriage_return_ = false;
    const auto line_end = chunk.find_first_of("\r\n");
    // Without a line end, npos makes substr take the whole rest, and the unfinished line waits in
    // block_ for the next chunk.
    append_to_line(chunk.substr(0, line_end));
    if (line_end == std::string_view::npos) break;
    // Remembers a "\r" across calls. With "data: x\r" followed by "\n\n", the first "\n" is
    // dropped as the second half of the line end, and the next one is the blank line that
    // completes the block. Without the flag the first "\n" would already count as blank.
    after_carriage_return_ = chunk[line_end] == '\r';
    chunk.remove_prefix(line_end + 1);
    end_line(blocks);
  }
  return blocks;
}

void EventBlockReader::append_to_line(std::string_view text) {
  if (text.empty()) return;
  // Set before the size check, so that the end of a dropped line is not mistaken for a blank line,
  // which would end the block too early.
  line_started_ = true;
  // Once the limit is passed, everything up to the next blank line is thrown away, not just the
  // line that went over it.
  if (oversized_ || block_.size() + text.size() > kMaxBlockBytes) {
    oversized_ = true;
    block_.clear();
    return;
  }
  block_.append(text);
}

void EventBlockReader::end_line(std::vector<std::string>& blocks) {
  if (line_started_) {
    // Lines of a block are kept with "\n" whatever ended them.
    if (!oversized_) block_.push_back('\n');
    line_started_ = false;
    return;
  }
  // A blank line ends the block.
  if (!oversized_ && !block_.empty() && is_valid_utf8(block_)) blocks.push_back(block_);
  // Both resets also run for a rejected block, so the next event starts clean. Further blank lines
  // find an empty buffer and produce nothing.
  block_.clear();
  oversized_ = false;
}

std::vector<StreamEvent> EventStreamReader::feed(std::string_view chunk) {
  std::vector<StreamEvent> events;
  for (const auto& block : blocks_.feed(chunk)) {
    for (auto& event : parse_event_block(block)) events.push_back(std::move(event));
  }
  return events;
}

// The returned view points into the event's own text, so it must be used before the event is
// destroyed. The flags are only ever set here, so an error or a truncation stays recorded whatever
// events follow.
std::optional<std::string_view> AnswerEvents::take(const StreamEvent& event) {
  if (event.type == "error") {
    server_error_ = true;
  } else if (event.type == "message_stop") {
    complete_ = true;
  } else if (event.type == "message_delta") {
    // A message stopped by the token limit can still be followed by its normal end event, so
    // truncation has its own flag beside complete_.
    if (event.delta && event.delta->stop_reason == "max_tokens") truncated_ = true;
  } else if (event.type == "content_block_delta") {
    // Deltas of any other type are ignored, even if they carry a text member.
    if (event.delta && event.delta->type == "text_delta" && event.delta->text) return *event.delta->text;
  }
  return std::nullopt;
}

}  // namespace ulo::llm
