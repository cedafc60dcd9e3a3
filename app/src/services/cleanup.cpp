#include "services/cleanup.hpp"

#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "ulo/llm/cleanup_answer.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::cleanup {
namespace {

constexpr std::string_view kLogTarget = "ulo_voice::cleanup";

// The process-wide client, built on first use.
Result<llm::StreamingHttpClient*> shared_client() {
  static llm::LazyStreamingClient client;
  auto built = client.get();
  if (!built) return fail(ErrorKind::network, fmt::format("cleanup client init failed: {}", built.error()));
  return *built;
}

std::optional<std::string> non_blank(std::string_view text) {
  const auto trimmed = llm::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Progress shows the whole dictation: earlier pieces, one space, this piece.
AnswerStream::ProgressSink prefixed(const ProgressSink& progress, std::string_view earlier_cleaned) {
  if (!progress) return {};
  const auto earlier = llm::trim(earlier_cleaned);
  if (earlier.empty()) return progress;
  return [progress, prefix = std::string(earlier) + " "](const std::string& answer) { progress(prefix + answer); };
}

// Sends the request and reads the streamed answer.
Result<std::string> exchange(llm::StreamingHttpClient& client, const llm::StreamingPost& request,
                             AnswerStream& answer, std::string_view input) {
  const auto sent = llm::post_for_answer(client, request, [&](std::string_view chunk) {
    return answer.feed(chunk, AnswerStream::Clock::now());
  });
  if (!sent) return std::unexpected(llm::answer_failure_error(sent.error(), "cleanup", kTooSlowMessage));
  return answer.finish(input);
}

}  // namespace

std::optional<std::string> read_key(platform::SecretStore& secrets) {
  if (const auto stored = secrets.load(kKeyService, kKeyAccount); !stored) {
    log::warn(kLogTarget, "keyring read failed for cleanup key", {{"error", stored.error()}});
  } else if (*stored) {
    if (auto key = non_blank(**stored)) return key;
  }
  const char* environment = std::getenv(kKeyEnvironmentVariable);
  return environment ? non_blank(environment) : std::nullopt;
}

Result<std::string> clean(const Piece& piece, platform::SecretStore& secrets, const ProgressSink& progress,
                          const Connection& connection) {
  const auto input = llm::trim(piece.text);
  if (input.empty()) return std::string();

  const auto key = read_key(secrets);
  const auto prompt = system_prompt(piece.context_line, piece.vocabulary, piece.earlier_cleaned);
  const auto client = shared_client();
  if (!client) return std::unexpected(client.error());
  auto body = request_body(piece.model, prompt, user_message(input));
  if (!body) return fail(ErrorKind::internal, fmt::format("cleanup body serialize failed: {}", body.error()));
  auto route = llm::message_route(connection.endpoints, key);
  if (!route) return fail(ErrorKind::network, fmt::format("cleanup request failed: {}", route.error()));

  privacy::add_text_bytes(body->size());
  const llm::StreamingPost request{std::move(*route), std::move(*body), connection.timeouts};
  AnswerStream answer(prefixed(progress, piece.earlier_cleaned));
  return exchange(**client, request, answer, input);
}

void warm_up(bool has_key, const Connection& connection) {
  const auto client = shared_client();
  if (!client) {
    log::debug(kLogTarget, "cleanup warm-up failed (ignoré)", {{"error", client.error().detail()}});
    return;
  }
  auto route = llm::warm_up_route(connection.endpoints, has_key);
  if (!route) {
    log::debug(kLogTarget, "cleanup warm-up failed (ignoré)", {{"error", route.error()}});
    return;
  }
  const llm::StreamingPost request{std::move(*route), std::nullopt, connection.timeouts};
  const auto result = (*client)->post(request, {});
  if (result) {
    log::debug(kLogTarget, "cleanup warm-up done", {{"status", result->status.code}});
  } else {
    log::debug(kLogTarget, "cleanup warm-up failed (ignoré)", {{"error", result.error().detail}});
  }
}

}  // namespace ulo::cleanup
