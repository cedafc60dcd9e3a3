/*
 * Tracks recent block levels and speech to decide when a live recording is cut and where;
 * observe() feeds cut_wanted(), and take_cut() then picks the position.
 */
#include "sessions/cut_planner.hpp"

namespace ulo::app {

void CutPlanner::observe(std::size_t length, float rms) {
  if (history_.size() == history_blocks) history_.pop_front();
  history_.push_back({length, rms});
  if (!live_) return;
  if (rms < kQuietRms) {
    ++quiet_blocks_;
  } else {
    speech_seen_ = true;
    quiet_blocks_ = 0;
  }
}

bool CutPlanner::cut_wanted(std::size_t committed) const {
  if (!live_ || !speech_seen_ || history_.empty()) return false;
  const auto uncommitted = history_.back().length - committed;
  return uncommitted >= kMaxSegmentSamples || (uncommitted >= kMinSegmentSamples && quiet_blocks_ >= kPauseBlocks);
}

std::optional<Cut> CutPlanner::take_cut(std::size_t committed) {
  const auto length = history_.back().length;
  if (length - committed < kMinSegmentSamples) return std::nullopt;
  speech_seen_ = false;
  if (quiet_blocks_ >= kPauseBlocks) return Cut{committed, length, false};
  const Entry* quietest = nullptr;
  for (const auto& entry : history_) {
    // Keeps a forced segment at 4 s or more: with 100,000 samples committed, entries ending before
    // 164,000 are passed over. On equal levels the earlier block wins.
    if (entry.length < committed + kMinSegmentSamples) continue;
    if (quietest == nullptr || entry.rms < quietest->rms) quietest = &entry;
  }
  return Cut{committed, quietest ? quietest->length : length, true};
}

}  // namespace ulo::app
