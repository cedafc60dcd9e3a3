#include "ulo/llm/stream_events.hpp"

#include <unicode/utf8.h>

#include "ulo/json_text.hpp"

namespace ulo::llm {
namespace {

constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kBlockEnd = "\n\n";
constexpr std::size_t kInitialBufferCapacity = 4096;

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 code_point;
    U8_NEXT(bytes, offset, length, code_point);
    if (code_point < 0) return false;
  }
  return true;
}

// A JSON member that must be a string when present; null counts as absent.
// Returns false when the member has another type.
bool read_optional_string(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  const auto member = object.find(key);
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

}  // namespace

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

std::vector<StreamEvent> parse_event_block(std::string_view block) {
  std::vector<StreamEvent> events;
  while (!block.empty()) {
    const auto line_end = block.find('\n');
    const auto line = block.substr(0, line_end);
    block = line_end == std::string_view::npos ? std::string_view{} : block.substr(line_end + 1);
    if (!line.starts_with(kDataPrefix)) continue;
    auto payload = line.substr(kDataPrefix.size());
    const auto first = payload.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) continue;
    if (auto event = parse_stream_event(payload.substr(first))) events.push_back(std::move(*event));
  }
  return events;
}

std::vector<StreamEvent> EventStreamReader::feed(std::string_view chunk) {
  if (buffer_.capacity() < kInitialBufferCapacity) buffer_.reserve(kInitialBufferCapacity);
  // The block end may straddle the previous chunk and this one.
  std::size_t search_from = buffer_.empty() ? 0 : buffer_.size() - 1;
  buffer_.append(chunk);

  std::vector<StreamEvent> events;
  std::size_t block_start = 0;
  for (auto end = buffer_.find(kBlockEnd, search_from); end != std::string::npos;
       end = buffer_.find(kBlockEnd, block_start)) {
    const std::string_view block(buffer_.data() + block_start, end - block_start);
    block_start = end + kBlockEnd.size();
    if (!is_valid_utf8(block)) continue;
    for (auto& event : parse_event_block(block)) events.push_back(std::move(event));
  }
  buffer_.erase(0, block_start);
  return events;
}

std::optional<std::string_view> AnswerEvents::take(const StreamEvent& event) {
  if (event.type == "error") {
    server_error_ = true;
  } else if (event.type == "message_stop") {
    complete_ = true;
  } else if (event.type == "message_delta") {
    if (event.delta && event.delta->stop_reason == "max_tokens") truncated_ = true;
  } else if (event.type == "content_block_delta") {
    if (event.delta && event.delta->type == "text_delta" && event.delta->text) return *event.delta->text;
  }
  return std::nullopt;
}

}  // namespace ulo::llm
