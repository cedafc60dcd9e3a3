/*
 * Builds the request bodies for cleaning up a dictation and turns the streamed answer into the
 * text to insert. AnswerStream gathers the text from feed in answer_ and reports progress at a
 * limited rate. finish is meant for the end of the stream: it fails, falls back to the raw input,
 * or passes the answer to post_process, which has fallbacks of its own.
 */
#include "ulo/llm/cleanup_answer.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "ulo/llm/chat_request.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"

namespace ulo::cleanup {
namespace {

constexpr std::string_view kLogTarget = "ulo_voice::cleanup";
constexpr std::string_view kNothingToInsert = "∅";
constexpr int kMaxTokens = 4096;
constexpr double kHaikuTemperature = 0.2;
// An empty answer to a long dictation is a model failure, not a verdict.
constexpr std::size_t kLongInputChars = 200;
// Below this an answer three times longer may still be a faithful rewrite.
constexpr std::size_t kLengthGuardMinInputChars = 40;
constexpr std::size_t kLengthGuardFactor = 3;

}  // namespace

std::string_view model_name(CleanupModel model) {
  return model == CleanupModel::sonnet ? "claude-sonnet-5" : "claude-haiku-4-5";
}

std::expected<std::string, std::string> request_body(CleanupModel model, std::string_view system_prompt,
                                                     std::string_view user_message) {
  nlohmann::ordered_json body;
  body["model"] = model_name(model);
  body["max_tokens"] = kMaxTokens;
  if (model == CleanupModel::haiku) body["temperature"] = kHaikuTemperature;
  body["system"] = system_prompt;
  body["stream"] = true;
  body["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", user_message}}});
  try {
    return body.dump();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(error.what());
  }
}

std::expected<std::string, std::string> chat_body(std::string_view model, std::string_view system_prompt,
                                                  std::string_view user_message) {
  return llm::chat_request_body({model, system_prompt, user_message, kHaikuTemperature, kMaxTokens});
}

std::string post_process(std::string_view answer, std::string_view input) {
  const auto result = llm::unwrap_answer(answer);
  // Comes before the length checks, so an explicit marker gives an empty result even for a long
  // input.
  if (result == kNothingToInsert) return {};
  const auto input_chars = llm::char_count(input);
  // An empty answer to 200 characters is accepted; from 201 on the input is returned instead.
  if (result.empty()) return input_chars > kLongInputChars ? std::string(input) : std::string();
  // For an input of 50 characters, an answer of 150 passes and one of 151 is dropped for the
  // input. Under 40 characters there is no limit.
  if (input_chars >= kLengthGuardMinInputChars && llm::char_count(result) > kLengthGuardFactor * input_chars) {
    return std::string(input);
  }
  return std::string(result);
}

AnswerStream::AnswerStream(ProgressSink progress, Clock::duration interval, llm::Protocol protocol)
    : progress_(std::move(progress)), interval_(interval), reader_(protocol) {}

bool AnswerStream::feed(std::string_view chunk, Clock::time_point now) {
  if (const auto text = reader_.feed(chunk); !text.empty()) on_text(text, now);
  // False tells the caller that the server reported an error; text read before it has already been
  // added.
  return !reader_.server_error();
}

void AnswerStream::on_text(std::string_view text, Clock::time_point now) {
  answer_ += text;
  // The first report does not wait for the interval, as last_progress_ is only set once a report
  // is due.
  if (!progress_started_) {
    const auto first = llm::first_char(llm::trim(answer_));
    // A bare "∅" must never flash on screen before it is turned into nothing.
    if (first.empty() || first == kNothingToInsert) return;
    progress_started_ = true;
  } else if (now - last_progress_ < interval_) {
    // Nothing is lost by skipping: each report carries the whole answer so far, and finish reads
    // answer_ itself.
    return;
  }
  last_progress_ = now;
  if (progress_) progress_(answer_);
}

Result<std::string> AnswerStream::finish(std::string_view input) const {
  if (reader_.server_error()) return fail(ErrorKind::network, std::string(kServerErrorMessage));
  // Must be tested before complete(): a chat answer that stops for "length" sets both flags, and
  // the cut text would otherwise be used as the full answer.
  if (reader_.truncated()) {
    log::warn(kLogTarget, "cleanup coupé à max_tokens — texte brut utilisé");
    return std::string(input);
  }
  if (reader_.complete()) return post_process(answer_, input);
  // The stream stopped without an end signal, so the partial answer is not used.
  return fail(ErrorKind::network, std::string(kIncompleteMessage));
}

}  // namespace ulo::cleanup
