#pragma once
// How much processor time the rest of the machine took while this process
// measured something: a timing taken while other programs compete for the
// processors says little about the machine itself.

#include <chrono>
#include <optional>

namespace ulo::app {

class OtherCpuUse {
 public:
  OtherCpuUse();  // starts counting

  // Processors the other programs kept busy on average since the start
  // (0.5: half of one); none when /proc cannot tell or less than a second
  // has passed.
  std::optional<double> cores() const;

 private:
  struct Sample {
    double machine_busy_s;  // every program, the kernel included
    double own_s;           // this process
    std::chrono::steady_clock::time_point at;
  };
  static std::optional<Sample> sample();

  std::optional<Sample> start_;
};

}  // namespace ulo::app
