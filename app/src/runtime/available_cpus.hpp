#pragma once
// How many CPUs this process may really use: those of its affinity mask,
// bounded by a cgroup CPU quota when one is set (containers, systemd slices).

#include <cstddef>
#include <optional>
#include <string_view>

namespace ulo::app {

std::size_t available_cpus();

// The CPUs a cgroup v2 "cpu.max" line grants ("max 100000": none; "150000
// 100000": 2, rounded up).
std::optional<std::size_t> cpus_of_quota(std::string_view cpu_max);

}  // namespace ulo::app
