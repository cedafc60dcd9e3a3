// The dictation's own overhead around the recogniser: the time from a start
// to the "listening" event, and from a stop to the answered text when the
// recogniser answers at once (so the figure is what the session adds to the
// engine time of the tail). Audio comes from a prepared microphone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "app_fixture.hpp"
#include "audio_signals.hpp"
#include "fake_desktop_input.hpp"
#include "scripted_recogniser.hpp"
#include "file_audio_host.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ulo;

struct Bench {
  Bench() {
    auto input = std::make_unique<testing_support::FakeDesktopInput>();
    input->front = platform::FocusedApp{"com.apple.mail", "Mail", 1};
    app.state().platform.input = std::move(input);
    app.state().dictation.set_recogniser_source([this] { return recogniser; });
    app.state().settings.update([](VoiceSettings& settings) { settings.cleanup_enabled = false; });
    platform::VirtualInput device;
    device.name = "micro";
    device.config = {1, 16'000, platform::SampleFormat::F32};
    device.bytes = platform::encode_samples(test::sine(220.0, 16'000.0, 16'000 * 2, 0.3),
                                            platform::SampleFormat::F32);
    app.state().platform.audio =
        std::make_shared<platform::FileAudioHost>(std::vector<platform::VirtualInput>{std::move(device)}, 0);
  }
  testing_support::AppFixture app;
  std::shared_ptr<testing_support::ScriptedRecogniser> recogniser =
      std::make_shared<testing_support::ScriptedRecogniser>();
};

void BM_StartToListeningEvent(benchmark::State& state) {
  Bench bench;
  auto& app = bench.app.state();
  std::atomic<Clock::time_point> listened{};
  const auto subscription = app.events.subscribe("recording:state", [&](const std::string&, const auto& payload) {
    if (payload["state"] == "listening") listened = Clock::now();
  });
  for (auto _ : state) {
    const auto began = Clock::now();
    (void)app.dictation.start();
    state.SetIterationTime(std::chrono::duration<double>(listened.load() - began).count());
    app.dictation.cancel();
    app.dictation.shut_down();
  }
  app.events.unsubscribe(subscription);
}
BENCHMARK(BM_StartToListeningEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_StopToTextWithAnInstantRecogniser(benchmark::State& state) {
  Bench bench;
  auto& app = bench.app.state();
  for (auto _ : state) {
    (void)app.dictation.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto began = Clock::now();
    auto result = app.dictation.stop();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    benchmark::DoNotOptimize(result);
    app.dictation.shut_down();
  }
}
BENCHMARK(BM_StopToTextWithAnInstantRecogniser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
