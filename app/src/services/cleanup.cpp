/*
 * Cleans a dictated piece through a language model over streaming HTTP. clean() looks up the
 * service, builds the prompt and a body in the service's protocol, then feeds the streamed chunks
 * to an AnswerStream, which reports progress and yields the final text. warm_up() uses the same
 * process-wide client, so the connection it opens is there for a later clean(). Failures come back
 * as error values in clean() and are only logged in warm_up().
 */
#include "services/cleanup.hpp"

#include <mutex>

#include <fmt/format.h>

#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/privacy/text_bytes.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::cleanup {
namespace {

// The process-wide client, built on first use.
Result<llm::StreamingHttpClient*> shared_client() {
  // A function-local static is initialised once even when several threads arrive together; callers
  // get a pointer to it and do not own it.
  static llm::LazyStreamingClient client;
  auto built = client.get();
  if (!built) return fail(ErrorKind::network, fmt::format("cleanup client init failed: {}", built.error()));
  return *built;
}

// Progress shows the whole dictation: earlier pieces, one space, this piece.
AnswerStream::ProgressSink prefixed(const ProgressSink& progress, std::string_view earlier_cleaned) {
  if (!progress) return {};
  const auto earlier = llm::trim(earlier_cleaned);
  if (earlier.empty()) return progress;
  // The lambda owns copies of the sink and the prefix, so it does not depend on the piece's text.
  // With "Hello. " before it, the answer "Bye" is shown as "Hello. Bye".
  return [progress, prefix = std::string(earlier) + " "](const std::string& answer) { progress(prefix + answer); };
}

std::expected<std::string, std::string> body_for(const llm::ModelService& service, CleanupModel model,
                                                 std::string_view prompt, std::string_view user) {
  // The piece's CleanupModel counts only for the Messages protocol; otherwise the model named by
  // the service is used.
  if (service.protocol == llm::Protocol::messages) return request_body(model, prompt, user);
  return chat_body(service.model, prompt, user);
}

// Sends the request and reads the streamed answer.
Result<std::string> exchange(llm::StreamingHttpClient& client, const llm::StreamingPost& request,
                             AnswerStream& answer, std::string_view input) {
  const auto sent = llm::post_for_answer(client, request, [&](std::string_view chunk) {
    return answer.feed(chunk, AnswerStream::Clock::now());
  });
  if (!sent) return std::unexpected(llm::answer_failure_error(sent.error(), "cleanup", kTooSlowMessage));
  // The returned text comes from finish(), which also gets the trimmed input, and not from the
  // last progress report.
  return answer.finish(input);
}

}  // namespace

std::optional<std::string> read_key(platform::SecretStore& secrets) {
  return llm::find_model_key(LlmProvider::anthropic, {}, secrets).key;
}

Result<std::string> clean(const Piece& piece, platform::SecretStore& secrets, const ProgressSink& progress,
                          const Connection& connection) {
  const auto input = llm::trim(piece.text);
  // Blank text succeeds with an empty result before any key lookup or network use.
  if (input.empty()) return std::string();

  const auto service = llm::find_model_service(piece.service, secrets, connection.endpoints);
  if (!service) return fail(ErrorKind::network, fmt::format("cleanup request failed: {}", service.error().detail));
  const auto prompt = system_prompt(piece.context_line, piece.vocabulary, piece.earlier_cleaned);
  const auto client = shared_client();
  if (!client) return std::unexpected(client.error());
  auto body = body_for(*service, piece.model, prompt, user_message(input));
  if (!body) return fail(ErrorKind::internal, fmt::format("cleanup body serialize failed: {}", body.error()));

  // Only what leaves the machine counts as sent.
  if (!service->on_this_machine) privacy::add_text_bytes(body->size());
  // The body is moved into the request, so its size has to be read before this point.
  const llm::StreamingPost request{service->answer, std::move(*body), connection.timeouts};
  // The earlier pieces serve twice: in the prompt as context, and here as the prefix of the
  // progress text.
  AnswerStream answer(prefixed(progress, piece.earlier_cleaned), std::chrono::milliseconds(50), service->protocol);
  return exchange(**client, request, answer, input);
}

void warm_up(const llm::ModelService& service, const llm::HttpTimeouts& timeouts) {
  if (!service.warm_up) return;
  const auto client = shared_client();
  if (!client) {
    log::debug(app::log_targets::cleanup, "cleanup warm-up failed (ignoré)", {{"error", client.error().detail()}});
    return;
  }
  const llm::StreamingPost request{*service.warm_up, std::nullopt, timeouts};
  // Sent without a body and with an empty chunk handler. Any HTTP status counts as done here,
  // since only the connection matters.
  const auto result = (*client)->post(request, {});
  if (result) {
    log::debug(app::log_targets::cleanup, "cleanup warm-up done", {{"status", result->status.code}});
  } else {
    log::debug(app::log_targets::cleanup, "cleanup warm-up failed (ignoré)", {{"error", result.error().detail}});
  }
}

}  // namespace ulo::cleanup
