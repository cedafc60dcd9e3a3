// Cost of the cleanup client itself: a loopback model that answers a
// 200-word piece (and a 60-word one, in each protocol) at once, so the time
// is prompt assembly, the request, event parsing and post-processing. The counters show whether calls after the
// first reuse the pooled connection: the server counts the distinct client
// ports it saw (one per TCP connection).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "loopback_model_server.hpp"
#include "services/cleanup.hpp"

namespace {

using ulo::testing_support::LoopbackModelServer;
namespace events = ulo::testing_support::events;
namespace chat = ulo::testing_support::chat_events;

class NoSecrets final : public ulo::platform::SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view, std::string_view) override {
    return std::optional<std::string>();
  }
  std::expected<void, std::string> store(std::string_view, std::string_view, std::string_view) override { return {}; }
  std::expected<void, std::string> remove(std::string_view, std::string_view) override { return {}; }
};

std::vector<std::string> words_of_piece(std::size_t count = 200) {
  const std::vector<std::string> sentence{"Alors", "je", "voulais", "te", "dire", "que", "la", "réunion", "de",
                                          "jeudi", "est", "déplacée", "à", "vendredi", "matin", "dans", "la",
                                          "grande", "salle", "du"};
  std::vector<std::string> words;
  while (words.size() < count) words.push_back(sentence[words.size() % sentence.size()]);
  return words;
}

// The dictation, and its answer in fragments of five words, as a model streams it.
std::pair<std::string, std::vector<std::string>> dictation_and_fragments(std::size_t count) {
  const auto words = words_of_piece(count);
  std::string dictation;
  std::vector<std::string> fragments;
  for (std::size_t index = 0; index < words.size(); ++index) {
    dictation += (index ? " " : "") + words[index];
    if (index % 5 == 0) fragments.emplace_back();
    fragments.back() += (index ? " " : "") + words[index];
  }
  return {dictation, fragments};
}

// The first call opens the connection, outside the timing.
template <typename Call>
bool first_call_answers(benchmark::State& state, const Call& call) {
  const auto first = call();
  if (!first) state.SkipWithError(first.error().message().c_str());
  return first.has_value();
}

// One call an iteration, until one fails.
template <typename Call>
void time_calls(benchmark::State& state, const Call& call) {
  for (auto _ : state) {
    auto cleaned = call();
    if (!cleaned) {
      state.SkipWithError(cleaned.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(cleaned);
  }
}

void BM_CleanupCall200Words(benchmark::State& state) {
  ::unsetenv(ulo::cleanup::kKeyEnvironmentVariable);
  // One server for every run: stopping one waits for its kept-alive
  // connections to time out.
  static LoopbackModelServer server;
  server.reset();
  const auto [dictation, fragments] = dictation_and_fragments(200);
  server.stream(events::answer(fragments));

  NoSecrets secrets;
  ulo::cleanup::Connection connection;
  connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
  const ulo::cleanup::Piece piece{dictation, "", std::nullopt, {"Aurelo", "Quenlar"}, ulo::CleanupModel::haiku, {}};
  const auto call = [&] { return ulo::cleanup::clean(piece, secrets, {}, connection); };

  if (!first_call_answers(state, call)) return;
  const auto connections_before = server.connections();
  time_calls(state, call);
  state.counters["new_tcp_connections"] = static_cast<double>(server.connections() - connections_before);
  state.counters["requests"] = static_cast<double>(server.requests().size());
}
BENCHMARK(BM_CleanupCall200Words)->Unit(benchmark::kMillisecond);

// A 60-word dictation through the Messages API (0) or an OpenAI-compatible
// server on this machine (1): the client's own time in each protocol.
void BM_Cleanup60WordsByProtocol(benchmark::State& state) {
  ::unsetenv(ulo::cleanup::kKeyEnvironmentVariable);
  static LoopbackModelServer server;
  server.reset();
  const bool chat_completions = state.range(0) == 1;
  const auto [dictation, fragments] = dictation_and_fragments(60);
  server.stream(chat_completions ? chat::answer(fragments) : events::answer(fragments));

  NoSecrets secrets;
  ulo::cleanup::Connection connection;
  connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
  ulo::cleanup::Piece piece{dictation, "", std::nullopt, {"Aurelo", "Quenlar"}, ulo::CleanupModel::haiku, {}};
  if (chat_completions) piece.service = {ulo::LlmProvider::openai, server.base_url() + "/v1", "qwen2.5:3b", true};
  const auto call = [&] { return ulo::cleanup::clean(piece, secrets, {}, connection); };
  if (first_call_answers(state, call)) time_calls(state, call);
}
BENCHMARK(BM_Cleanup60WordsByProtocol)->ArgName("chat_completions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
