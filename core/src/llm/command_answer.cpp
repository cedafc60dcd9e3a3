#include "ulo/llm/command_answer.hpp"

#include <utility>

#include "ulo/llm/unicode_text.hpp"

namespace ulo::command {

std::string post_process(std::string_view answer) { return std::string(llm::unwrap_answer(answer)); }

CommandAnswer::CommandAnswer(ProgressSink progress, Clock::duration interval)
    : progress_(std::move(progress)), interval_(interval) {}

bool CommandAnswer::feed(std::string_view chunk, Clock::time_point now) {
  for (const auto& event : reader_.feed(chunk)) {
    if (const auto text = events_.take(event)) on_text(*text, now);
    if (events_.server_error()) return false;
  }
  return true;
}

void CommandAnswer::on_text(std::string_view text, Clock::time_point now) {
  answer_ += text;
  if (now - last_progress_ < interval_) return;
  last_progress_ = now;
  if (progress_) progress_(answer_);
}

Result<std::string> CommandAnswer::finish() const {
  if (events_.server_error()) return fail(ErrorKind::network, std::string(kServerErrorMessage));
  if (events_.truncated()) return fail(ErrorKind::network, std::string(kTruncatedMessage));
  if (!events_.complete()) return fail(ErrorKind::network, std::string(kIncompleteMessage));
  auto output = post_process(answer_);
  if (output.empty()) return fail(ErrorKind::network, std::string(kEmptyOutputMessage));
  return output;
}

}  // namespace ulo::command
