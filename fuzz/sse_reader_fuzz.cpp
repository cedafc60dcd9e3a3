// The model's event stream as a proxy or a hostile server may send it: the
// events do not depend on where the chunks are cut, and every text handed on
// is well-formed UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "ulo/llm/stream_events.hpp"

namespace {

std::vector<ulo::llm::StreamEvent> read_in_chunks(std::string_view stream, std::uint8_t seed) {
  ulo::llm::EventStreamReader reader;
  std::vector<ulo::llm::StreamEvent> events;
  std::size_t cut_length = seed % 7 + 1;
  while (!stream.empty()) {
    const auto chunk = stream.substr(0, cut_length);
    stream.remove_prefix(chunk.size());
    for (auto& event : reader.feed(chunk)) events.push_back(std::move(event));
    cut_length = (cut_length * 5 + seed) % 13 + 1;
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  ulo::llm::EventStreamReader whole;
  const auto events = whole.feed(stream);
  require(read_in_chunks(stream, data[0]) == events, "chunk boundaries change the events");

  ulo::llm::AnswerEvents answer;
  for (const auto& event : events) {
    require_valid_utf8(event.type, "event type");
    if (const auto text = answer.take(event)) require_valid_utf8(*text, "text delta");
  }
  return 0;
}
