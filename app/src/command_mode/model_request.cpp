#include "command_mode/model_request.hpp"

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "ulo/llm/command_answer.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::command {
namespace {

// The process-wide client, built on first use.
Result<llm::StreamingHttpClient*> shared_client() {
  static llm::LazyStreamingClient client;
  auto built = client.get();
  if (!built) return fail(ErrorKind::network, fmt::format("command_mode client init failed: {}", built.error()));
  return *built;
}

}  // namespace

Result<std::string> ask_model(const Prompt& prompt, const std::optional<std::string>& key,
                              const ProgressSink& progress, const Connection& connection,
                              const llm::ModelChoice& choice) {
  const auto client = shared_client();
  if (!client) return std::unexpected(client.error());
  const auto service = llm::resolve_model_service(choice, connection.endpoints, key);
  auto body = service && service->protocol == llm::Protocol::chat_completions ? chat_body(prompt, service->model)
                                                                             : request_body(prompt);
  if (!body) return fail(ErrorKind::internal, fmt::format("command_mode body serialize failed: {}", body.error()));
  if (!service) {
    return fail(ErrorKind::network, fmt::format("command_mode request failed: {}", service.error().detail));
  }
  if (!service->on_this_machine) privacy::add_text_bytes(body->size());

  const llm::StreamingPost request{service->answer, std::move(*body), connection.timeouts};
  CommandAnswer answer(progress, std::chrono::milliseconds(50), service->protocol);
  const auto sent = llm::post_for_answer(**client, request, [&answer](std::string_view chunk) {
    return answer.feed(chunk, CommandAnswer::Clock::now());
  });
  if (!sent) return std::unexpected(llm::answer_failure_error(sent.error(), "command_mode", kTooSlowMessage));
  auto output = answer.finish();
  if (output && progress) progress(*output);
  return output;
}

}  // namespace ulo::command
