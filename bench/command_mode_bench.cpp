// Command mode's own costs. The selection capture when the target answers
// the copy at once (the poll's first look should find it, far below the full
// wait), and a run from the recognised instruction to the pasted answer
// against a loopback model that takes 100 ms before its first byte: the
// counters give the time to the first partial and to the paste, so the
// client's overhead is what they show above 100 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "fake_desktop_input.hpp"
#include "command_mode/command_run.hpp"
#include "command_mode/selection_capture.hpp"
#include "loopback_model_server.hpp"
#include "memory_secret_store.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ulo::testing_support::FakeDesktopInput;
namespace events = ulo::testing_support::events;

double ms_since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_SelectionCaptureImmediateCopy(benchmark::State& state) {
  FakeDesktopInput input;
  input.hold({{"UTF8_STRING", "abc"}});
  input.selection = "le texte sélectionné";
  for (auto _ : state) {
    auto capture = ulo::command::capture_selection(input);
    if (!capture || !capture->selection) {
      state.SkipWithError("nothing captured");
      break;
    }
    benchmark::DoNotOptimize(capture);
  }
}
BENCHMARK(BM_SelectionCaptureImmediateCopy)->Unit(benchmark::kMillisecond);

void BM_CommandToPasteWithSlowFirstByte(benchmark::State& state) {
  static ulo::testing_support::LoopbackModelServer server;
  server.reset();
  std::string body;
  for (const auto& chunk : events::answer({"Bonjour Madame, ", "je vous écris ", "au sujet de jeudi."})) body += chunk;
  server.answer_with([body](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(100ms);
    response.set_content(body, "text/event-stream");
  });

  FakeDesktopInput input;
  ulo::testing_support::MemorySecretStore secrets;
  (void)secrets.store("com.quenlar.voice", "anthropic-cleanup-key", "sk-ant-bench");
  Clock::time_point first_partial{};
  ulo::command::RunServices services{input, secrets, std::make_shared<std::atomic<bool>>(false),
                                     [&first_partial](const std::string&) {
                                       if (first_partial == Clock::time_point{}) first_partial = Clock::now();
                                     },
                                     {}, {}};
  services.connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
  const ulo::command::SelectionCapture capture{"salut", {}};
  const auto run = [&] { return ulo::command::complete_command("rends ça plus formel", capture, std::nullopt, services); };
  if (const auto warm = run(); !warm) {  // opens the pooled connection outside the timing
    state.SkipWithError(warm.error().message().c_str());
    return;
  }
  double partial_total = 0;
  double paste_total = 0;
  for (auto _ : state) {
    first_partial = {};
    const auto start = Clock::now();
    auto result = run();
    const auto pasted = Clock::now();
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      break;
    }
    partial_total += ms_since(start, first_partial);
    paste_total += ms_since(start, pasted);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["first_partial_ms"] = partial_total / runs;
  state.counters["pasted_ms"] = paste_total / runs;
}
BENCHMARK(BM_CommandToPasteWithSlowFirstByte)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
