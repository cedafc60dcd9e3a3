/*
 * Asks a language-model server for its model list or for one short streamed answer, and turns what
 * goes wrong into a reason code with a message. Both checks use the client from check_client and
 * give post_for_answer a callback that takes the body chunk by chunk and returns whether to go on.
 * list_models gathers the chunks and parses them at the end; try_service feeds each one to an
 * AnswerReader and keeps the time of the first output. Failed requests are sorted by failed and
 * refused.
 */
#include "services/model_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "services/streaming_http_client.hpp"
#include "ulo/json_text.hpp"
#include "ulo/llm/answer_reader.hpp"
#include "ulo/llm/chat_chunks.hpp"
#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::llm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kModelListLimit = 4 * 1024 * 1024;
constexpr std::string_view kTestPrompt = "Tu es un test de connexion. Réponds uniquement : OK";
constexpr std::string_view kTestMessage = "Test";
const HttpTimeouts kListTimeouts{std::chrono::milliseconds(1000), std::chrono::milliseconds(3000),
                                 std::chrono::milliseconds(4000)};
const HttpTimeouts kTestTimeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(15000),
                                 std::chrono::milliseconds(30000)};

Result<StreamingHttpClient*> check_client() {
  static LazyStreamingClient client;
  auto built = client.get();
  if (!built) return fail(ErrorKind::network, built.error());
  return *built;
}

// A 404 means a missing model only when a model was asked for: from try_service it becomes
// "model_not_found", from list_models "bad_response", since there the route itself is missing. The
// message found in the body is preferred to the status text.
CheckFailure refused(const RefusedAnswer& answer, bool asking_a_model) {
  auto message = error_body_message(answer.body).value_or(answer.status.text());
  const auto code = answer.status.code;
  if (code == 401 || code == 403) return {"unauthorized", std::move(message)};
  if (code == 404 && asking_a_model) return {"model_not_found", std::move(message)};
  return {"bad_response", std::move(message)};
}

CheckFailure failed(const AnswerFailure& failure, bool asking_a_model) {
  if (const auto* answer = std::get_if<RefusedAnswer>(&failure)) return refused(*answer, asking_a_model);
  // std::get throws for any alternative other than the two handled here, so a new one in
  // AnswerFailure needs a branch of its own.
  const auto& transfer = std::get<TransferError>(failure);
  switch (transfer.kind) {
    case TransferFailure::timed_out: return {"timeout", transfer.detail};
    case TransferFailure::send_failed: return {"unreachable", transfer.detail};
    // Listed without a default, so a compiler that checks switches over enums can point out a kind
    // added later.
    case TransferFailure::read_failed:
    case TransferFailure::stopped: break;
  }
  return {"bad_response", transfer.detail};
}

std::expected<std::vector<std::string>, CheckFailure> model_ids(std::string_view body) {
  const auto parsed = parse_json(body);
  const auto bad = std::unexpected(CheckFailure{"bad_response", "no model list in the answer"});
  if (!parsed || !parsed->is_object()) return bad;
  const auto data = parsed->find("data");
  if (data == parsed->end() || !data->is_array()) return bad;
  std::vector<std::string> ids;
  for (const auto& model : *data) {
    // Entries without a string id are skipped and do not spoil the list: ids "b", 7 and "a" give
    // "a", "b". An empty array is a valid, empty result, and duplicates stay.
    if (const auto id = model.is_object() ? model.find("id") : model.end(); id != model.end() && id->is_string()) {
      ids.push_back(id->get<std::string>());
    }
  }
  std::ranges::sort(ids);
  return ids;
}

// The Messages protocol takes its model from `cleanup_model`, the other case from the service.
// try_service repeats this choice when it names the model in its result, so the two must change
// together.
std::expected<std::string, std::string> test_body(const ModelService& service, CleanupModel cleanup_model) {
  if (service.protocol == Protocol::messages) return cleanup::request_body(cleanup_model, kTestPrompt, kTestMessage);
  return cleanup::chat_body(service.model, kTestPrompt, kTestMessage);
}

}  // namespace

std::expected<std::vector<std::string>, CheckFailure> list_models(std::string_view base_url,
                                                                  const std::optional<std::string>& key) {
  const auto client = check_client();
  if (!client) return std::unexpected(CheckFailure{"unreachable", client.error().detail()});
  std::string body;
  const StreamingPost request{models_route(base_url, key), std::nullopt, kListTimeouts, HttpMethod::get};
  const auto sent = post_for_answer(**client, request, [&body](std::string_view chunk) {
    body.append(chunk);
    // Checked after the append, so a list of exactly the limit passes and the chunk that crosses
    // it is still held when false is returned.
    return body.size() <= kModelListLimit;
  });
  if (!sent) return std::unexpected(failed(sent.error(), false));
  return model_ids(body);
}

std::expected<ServiceTimes, CheckFailure> try_service(const ModelService& service, CleanupModel cleanup_model) {
  const auto client = check_client();
  if (!client) return std::unexpected(CheckFailure{"unreachable", client.error().detail()});
  auto body = test_body(service, cleanup_model);
  if (!body) return std::unexpected(CheckFailure{"bad_response", body.error()});
  // Counted before sending, so a request that fails later is counted too. The size must also be
  // read before the body is moved into the request.
  if (!service.on_this_machine) privacy::add_text_bytes(body->size());

  const auto started = Clock::now();
  std::optional<Clock::time_point> first_token;
  AnswerReader answer(service.protocol);
  const StreamingPost request{service.answer, std::move(*body), kTestTimeouts};
  const auto sent = post_for_answer(**client, request, [&](std::string_view chunk) {
    // Chunks from which the reader yields nothing do not count, so this is the time of the first
    // output, not of the first bytes.
    if (!answer.feed(chunk).empty() && !first_token) first_token = Clock::now();
    return !answer.server_error();
  });
  const auto ended = Clock::now();
  if (!sent) return std::unexpected(failed(sent.error(), true));
  if (answer.server_error()) return std::unexpected(CheckFailure{"bad_response", "the server sent an error event"});
  // A transfer can end without an error and still leave the answer unfinished, so the reader has
  // the last word.
  if (!answer.complete()) return std::unexpected(CheckFailure{"bad_response", "the answer stopped before its end"});

  const auto since_start = [started](Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - started);
  };
  const auto model = service.protocol == Protocol::messages ? std::string(cleanup::model_name(cleanup_model))
                                                              : service.model;
  // An answer that ended without any output gets its full duration as the first-token time. Both
  // times start before the request, so they include any connection set-up, and are cut to whole
  // milliseconds.
  return ServiceTimes{model, since_start(first_token.value_or(ended)), since_start(ended)};
}

}  // namespace ulo::llm
