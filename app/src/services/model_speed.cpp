#include "services/model_speed.hpp"

#include <malloc.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/available_cpus.hpp"
#include "runtime/other_cpu_use.hpp"
#include "services/model_speed_probe.hpp"
#include "ulo/asr/decoding.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

using Json = nlohmann::ordered_json;
constexpr int kObservationsLogged = 3;

std::string cpu_model_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (!line.starts_with("model name")) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return "unknown";
}

Json machine_json(const MachineKey& machine) {
  return {{"cpu", machine.cpu}, {"threads", machine.threads}, {"backend", machine.backend}};
}

Result<std::uint32_t> probe(const asr::ModelVariant& variant, std::stop_token stop) {
  return estimate_stop_to_text_ms(variant, asr::decoding_threads(static_cast<unsigned>(available_cpus())), stop);
}

}  // namespace

MachineKey this_machine(std::string_view backend) {
  return {cpu_model_name(), asr::decoding_threads(static_cast<unsigned>(available_cpus())), std::string(backend)};
}

const asr::ModelVariant* recommend(const Estimates& estimates) {
  const asr::ModelVariant* best = nullptr;
  const asr::ModelVariant* fastest = nullptr;
  std::uint32_t fastest_ms = 0;
  for (const auto* variant : asr::kCatalogue) {
    const auto found = estimates.find(variant->id);
    if (found == estimates.end()) continue;
    if (fastest == nullptr || found->second < fastest_ms) {
      fastest = variant;
      fastest_ms = found->second;
    }
    if (found->second <= kStopToTextGoalMs && (best == nullptr || variant->accuracy > best->accuracy)) best = variant;
  }
  return best != nullptr ? best : fastest;
}

ModelSpeed::ModelSpeed(std::filesystem::path cache_file, MachineKey machine, Measure measure)
    : cache_file_(std::move(cache_file)),
      machine_(std::move(machine)),
      measure_(measure ? std::move(measure) : probe) {}

ModelSpeed::~ModelSpeed() {
  worker_.request_stop();
  wait();
}

void ModelSpeed::wait() {
  if (worker_.joinable()) worker_.join();
}

bool ModelSpeed::load_cache() {
  const auto text = read_file(cache_file_);
  if (!text) return false;
  const auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return false;
  const auto machine = parsed->value("machine", nlohmann::json::object());
  if (!machine.is_object() || machine.value("cpu", "") != machine_.cpu ||
      machine.value("threads", -1) != machine_.threads || machine.value("backend", "") != machine_.backend) {
    return false;
  }
  const auto stored = parsed->value("estimatesMs", nlohmann::json::object());
  Estimates loaded;
  for (const auto& [id, ms] : stored.items()) {
    if (asr::find_variant(id) != nullptr && ms.is_number_unsigned()) loaded[id] = ms.get<std::uint32_t>();
  }
  if (loaded.size() != asr::kCatalogue.size()) return false;
  const std::scoped_lock lock(mutex_);
  estimates_ = std::move(loaded);
  kept_ = true;
  return true;
}

void ModelSpeed::ensure_measured(std::function<void()> measured) {
  {
    const std::scoped_lock lock(mutex_);
    if (started_) return;
    started_ = true;
  }
  if (load_cache()) return;
  // At the normal priority: the times measured are wall-clock times, which a
  // starved low-priority thread would inflate many times over.
  worker_ = std::jthread(
      [this, measured = std::move(measured)](std::stop_token stop) { measure_all(stop, measured); });
}

void ModelSpeed::measure_all(std::stop_token stop, const std::function<void()>& measured) {
  log::info(log_targets::model_speed, "measuring model speed", {{"cpu", machine_.cpu}, {"threads", machine_.threads}});
  const OtherCpuUse others;
  Json estimates = Json::object();
  for (const auto* variant : asr::kCatalogue) {
    const auto ms = measure_(*variant, stop);
    if (!ms) {
      if (!stop.stop_requested()) {
        log::warn(log_targets::model_speed, "model speed not measured",
                  {{"variant", variant->id}, {"error", ms.error().message()}});
      }
      return;
    }
    estimates[std::string(variant->id)] = *ms;
    const std::scoped_lock lock(mutex_);
    estimates_[std::string(variant->id)] = *ms;
  }
  log::info(log_targets::model_speed, "model speed measured", {{"estimates_ms", estimates.dump()}});
  if (const auto busy = others.cores(); busy && *busy > kBusyMachineCores) {
    // Kept for this run only: the next start measures again.
    log::warn(log_targets::model_speed, "model speed measured while other programs kept the processors busy; not kept",
              {{"other_cores", fmt::format("{:.2f}", *busy)}});
  } else {
    const Json cache{{"machine", machine_json(machine_)}, {"estimatesMs", estimates}};
    if (auto saved = write_file_atomically(cache_file_, cache.dump(), 0644); !saved) {
      log::warn(log_targets::model_speed, "model speed not saved", {{"error", saved.error()}});
    } else {
      const std::scoped_lock lock(mutex_);
      kept_ = true;
    }
  }
  // The probe's models were freed, but the allocator keeps their pages.
  malloc_trim(0);
  if (measured) measured();
}

std::optional<std::uint32_t> ModelSpeed::estimate_ms(std::string_view id) const {
  const std::scoped_lock lock(mutex_);
  const auto found = estimates_.find(id);
  if (found == estimates_.end()) return std::nullopt;
  return found->second;
}

const asr::ModelVariant* ModelSpeed::recommended() const {
  const std::scoped_lock lock(mutex_);
  if (estimates_.size() != asr::kCatalogue.size()) return nullptr;
  return recommend(estimates_);
}

bool ModelSpeed::recommendation_kept() const {
  const std::scoped_lock lock(mutex_);
  return kept_;
}

void ModelSpeed::observe(std::string_view variant, std::size_t samples, std::chrono::milliseconds elapsed) {
  const auto estimate = estimate_ms(variant);
  {
    const std::scoped_lock lock(mutex_);
    if (!estimate || samples == 0 || observed_ >= kObservationsLogged) return;
    ++observed_;
  }
  // The encoder dominates and its cost follows the audio context.
  const double scaled = *estimate * static_cast<double>(asr::audio_ctx(samples)) / asr::audio_ctx(160'000);
  log::info(log_targets::model_speed, "model speed estimate checked",
            {{"variant", variant},
             {"seconds_of_audio", static_cast<double>(samples) / 16000.0},
             {"estimated_ms", static_cast<std::uint64_t>(scaled)},
             {"measured_ms", static_cast<std::uint64_t>(elapsed.count())},
             {"measured_over_estimated", scaled > 0 ? static_cast<double>(elapsed.count()) / scaled : 0.0}});
}

}  // namespace ulo::app
