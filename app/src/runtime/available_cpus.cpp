#include "runtime/available_cpus.hpp"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

namespace ulo::app {
namespace {

std::size_t affinity_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::max(1U, std::thread::hardware_concurrency());
}

std::optional<std::size_t> cgroup_cpus() {
  std::ifstream file("/sys/fs/cgroup/cpu.max");
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  return cpus_of_quota(line);
}

}  // namespace

std::optional<std::size_t> cpus_of_quota(std::string_view cpu_max) {
  const auto space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota_text = cpu_max.substr(0, space);
  const auto period_text = cpu_max.substr(space + 1);
  std::size_t quota = 0;
  std::size_t period = 0;
  if (std::from_chars(quota_text.data(), quota_text.data() + quota_text.size(), quota).ec != std::errc() ||
      std::from_chars(period_text.data(), period_text.data() + period_text.size(), period).ec != std::errc() ||
      period == 0 || quota == 0) {
    return std::nullopt;  // "max" or unreadable: no quota
  }
  return (quota + period - 1) / period;
}

std::size_t available_cpus() {
  const auto cpus = affinity_cpus();
  const auto quota = cgroup_cpus();
  return std::max<std::size_t>(1, quota ? std::min(cpus, *quota) : cpus);
}

}  // namespace ulo::app
