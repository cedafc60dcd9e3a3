#include "runtime/other_cpu_use.hpp"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace ulo::app {
namespace {

// Busy time of all processors from /proc/stat's first line (user, nice,
// system, idle, iowait, irq, softirq, steal), in seconds.
std::optional<double> machine_busy_seconds() {
  std::ifstream stat("/proc/stat");
  std::string label;
  unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  if (!(stat >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) || label != "cpu") {
    return std::nullopt;
  }
  const auto ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(user + nice + system + irq + softirq + steal) / ticks;
}

double own_seconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

}  // namespace

OtherCpuUse::OtherCpuUse() : start_(sample()) {}

std::optional<OtherCpuUse::Sample> OtherCpuUse::sample() {
  const auto busy = machine_busy_seconds();
  if (!busy) return std::nullopt;
  return Sample{*busy, own_seconds(), std::chrono::steady_clock::now()};
}

std::optional<double> OtherCpuUse::cores() const {
  const auto end = sample();
  if (!start_ || !end) return std::nullopt;
  // The kernel counts in ticks: a shorter span says nothing.
  const double wall = std::chrono::duration<double>(end->at - start_->at).count();
  if (wall < 1.0) return std::nullopt;
  const double others = (end->machine_busy_s - start_->machine_busy_s) - (end->own_s - start_->own_s);
  return others > 0 ? others / wall : 0.0;
}

}  // namespace ulo::app
