/*
 * Collects a streamed command answer and decides at the end whether it can be used. Each chunk
 * goes through the reader, which yields the answer text and tracks how the stream ended; the text
 * is gathered and shown to the progress sink at a limited rate. Call finish once the stream is
 * over, because before that it reports the answer as incomplete.
 */
#include "ulo/llm/command_answer.hpp"

#include <utility>

#include "ulo/llm/unicode_text.hpp"

namespace ulo::command {

std::string post_process(std::string_view answer) { return std::string(llm::unwrap_answer(answer)); }

CommandAnswer::CommandAnswer(ProgressSink progress, Clock::duration interval, llm::Protocol protocol)
    : progress_(std::move(progress)), interval_(interval), reader_(protocol) {}

// Text found in a chunk is kept even if the same chunk carries a server error; false then tells
// the caller that the stream has failed.
bool CommandAnswer::feed(std::string_view chunk, Clock::time_point now) {
  if (const auto text = reader_.feed(chunk); !text.empty()) on_text(text, now);
  return !reader_.server_error();
}

void CommandAnswer::on_text(std::string_view text, Clock::time_point now) {
  answer_ += text;
  // Skips the report, not the text. With an interval of 100 ms and a last report at 500 ms, text
  // arriving at 560 ms is only stored, and text at 600 ms triggers a report of the whole answer so
  // far. The final fragments may therefore go unreported, and only finish is sure to return them.
  if (now - last_progress_ < interval_) return;
  last_progress_ = now;
  if (progress_) progress_(answer_);
}

Result<std::string> CommandAnswer::finish() const {
  // The order sets which reason is given when several apply: a server error comes before a cut
  // answer, and a cut answer before a missing end.
  if (reader_.server_error()) return fail(ErrorKind::network, std::string(kServerErrorMessage));
  if (reader_.truncated()) return fail(Refusal::command_answer_too_long, std::string(kTruncatedMessage));
  if (!reader_.complete()) return fail(Refusal::command_answer_incomplete, std::string(kIncompleteMessage));
  auto output = post_process(answer_);
  // Tested after unwrapping, so an answer made of nothing but its wrapping also counts as empty.
  if (output.empty()) return fail(ErrorKind::network, std::string(kEmptyOutputMessage));
  return output;
}

}  // namespace ulo::command
