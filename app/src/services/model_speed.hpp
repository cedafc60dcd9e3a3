#pragma once
// How fast each catalogue variant recognises 10 s of speech on this machine,
// measured before anything is downloaded, and which variant that makes the
// recommendation.
//
// The estimates are kept in a cache file keyed by the machine (processor
// model, decoding threads, back end): a machine that matches loads them; a
// new or changed one measures again, once, on a thread of its own, so
// neither start-up nor a dictation waits for it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "ulo/asr/model_catalogue.hpp"
#include "ulo/error.hpp"

namespace ulo::app {

// The promise the recommendation keeps: 10 s of speech back within 1.5 s.
inline constexpr std::uint32_t kStopToTextGoalMs = 1500;

// A measurement during which other programs kept more processors busy than
// this on average is not cached: it would stand for the machine for good.
inline constexpr double kBusyMachineCores = 0.75;

struct MachineKey {
  std::string cpu;
  int threads = 0;
  std::string backend;
  bool operator==(const MachineKey&) const = default;
};

// This machine: the processor's model name, the recogniser's thread count
// and the back end it runs on.
MachineKey this_machine(std::string_view backend = "cpu");

using Estimates = std::map<std::string, std::uint32_t, std::less<>>;

// The most accurate variant whose estimate keeps the goal (the smaller file
// among equals); the fastest one when none does; none without estimates.
const asr::ModelVariant* recommend(const Estimates& estimates);

class ModelSpeed {
 public:
  using Measure = std::function<Result<std::uint32_t>(const asr::ModelVariant&, std::stop_token)>;

  // `measure` defaults to the real probe (model_speed_probe.hpp).
  ModelSpeed(std::filesystem::path cache_file, MachineKey machine, Measure measure = {});
  ~ModelSpeed();  // stops a measurement under way and waits for it
  ModelSpeed(const ModelSpeed&) = delete;
  ModelSpeed& operator=(const ModelSpeed&) = delete;

  // Loads the cached estimates when they are this machine's; else starts the
  // measurement (at most once per process) and calls `measured` on its
  // thread when every variant is done.
  void ensure_measured(std::function<void()> measured = {});
  // Waits for a measurement under way (tests, benchmarks).
  void wait();

  std::optional<std::uint32_t> estimate_ms(std::string_view id) const;
  const asr::ModelVariant* recommended() const;
  // Whether the estimates outlive this run (loaded from, or saved to, the
  // cache); a busy machine's are kept for this run only.
  bool recommendation_kept() const;

  // A real recognition of `samples` (16 kHz) on `variant` took `elapsed`: the
  // first few of the process are logged next to the estimate.
  void observe(std::string_view variant, std::size_t samples, std::chrono::milliseconds elapsed);

 private:
  bool load_cache();
  void measure_all(std::stop_token stop, const std::function<void()>& measured);

  const std::filesystem::path cache_file_;
  const MachineKey machine_;
  const Measure measure_;
  mutable std::mutex mutex_;
  Estimates estimates_;
  bool started_ = false;
  bool kept_ = false;
  int observed_ = 0;
  std::jthread worker_;
};

}  // namespace ulo::app
