#include "ulo/llm/command_answer.hpp"

#include <utility>

#include "ulo/llm/unicode_text.hpp"

namespace ulo::command {

std::string post_process(std::string_view answer) { return std::string(llm::unwrap_answer(answer)); }

CommandAnswer::CommandAnswer(ProgressSink progress, Clock::duration interval)
    : progress_(std::move(progress)), interval_(interval) {}

bool CommandAnswer::feed(std::string_view chunk, Clock::time_point now) {
  for (const auto& event : reader_.feed(chunk)) {
    on_event(event, now);
    if (server_error_) return false;
  }
  return true;
}

void CommandAnswer::on_event(const llm::StreamEvent& event, Clock::time_point now) {
  if (event.type == "error") {
    server_error_ = true;
  } else if (event.type == "message_stop") {
    complete_ = true;
  } else if (event.type == "message_delta") {
    if (event.delta && event.delta->stop_reason == "max_tokens") truncated_ = true;
  } else if (event.type == "content_block_delta") {
    if (!event.delta || event.delta->type != "text_delta" || !event.delta->text) return;
    answer_ += *event.delta->text;
    if (now - last_progress_ < interval_) return;
    last_progress_ = now;
    if (progress_) progress_(answer_);
  }
}

Result<std::string> CommandAnswer::finish() const {
  if (server_error_) return fail(ErrorKind::network, std::string(kServerErrorMessage));
  if (truncated_) return fail(ErrorKind::network, std::string(kTruncatedMessage));
  if (!complete_) return fail(ErrorKind::network, std::string(kIncompleteMessage));
  auto output = post_process(answer_);
  if (output.empty()) return fail(ErrorKind::network, std::string(kEmptyOutputMessage));
  return output;
}

}  // namespace ulo::command
