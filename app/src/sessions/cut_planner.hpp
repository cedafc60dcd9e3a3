#pragma once
// Where a live dictation is cut into segments: at a pause of 700 ms once 4 s
// are uncommitted, or, during continuous speech, at the quietest recent block
// once 25 s are uncommitted.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace ulo::app {

inline constexpr std::size_t kMinSegmentSamples = 64'000;    // 4 s
inline constexpr std::size_t kMaxSegmentSamples = 400'000;   // 25 s
inline constexpr std::size_t kSafetyCapSamples = 4'800'000;  // 300 s
inline constexpr float kQuietRms = 0.012f;
inline constexpr int kPauseBlocks = 7;

struct Cut {
  std::size_t from = 0;
  std::size_t to = 0;
  bool forced = false;
};

class CutPlanner {
 public:
  explicit CutPlanner(bool live) : live_(live) {}

  // Notes a block of level `rms` that brought the buffer to `length` samples.
  void observe(std::size_t length, float rms);
  // Whether the recording should be cut now, given the committed position.
  bool cut_wanted(std::size_t committed) const;
  // The cut from `committed`, or none when less than 4 s are uncommitted.
  // Taking a cut waits for speech again before the next one.
  std::optional<Cut> take_cut(std::size_t committed);

 private:
  struct Entry {
    std::size_t length;
    float rms;
  };
  static constexpr std::size_t history_blocks = 30;

  bool live_;
  std::deque<Entry> history_;
  int quiet_blocks_ = 0;
  bool speech_seen_ = false;
};

}  // namespace ulo::app
