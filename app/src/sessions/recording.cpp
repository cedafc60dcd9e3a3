/*
 * Keeps the samples of one dictation and a committed position that moves forward only over an
 * unbroken run of recognised segments. A segment passes through begin_segment(), segment_started()
 * and segment_ended(), then exactly one of commit() or give_up(), since each of those two lowers
 * the in-flight count. Whatever lies past the committed position comes back from remainder().
 */
#include "sessions/recording.hpp"

#include <algorithm>
#include <utility>

#include "ulo/asr/stop_plan.hpp"

namespace ulo::app {
namespace {

using Clock = std::chrono::steady_clock;

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

}  // namespace

std::size_t Recording::append(std::span<const std::int16_t> block) {
  std::lock_guard lock(mutex_);
  samples_.insert(samples_.end(), block.begin(), block.end());
  return samples_.size();
}

std::size_t Recording::in_flight() const {
  std::lock_guard lock(mutex_);
  return in_flight_;
}

std::size_t Recording::cut_basis() const {
  std::lock_guard lock(mutex_);
  // With 16000 committed and a segment running up to 48000, the next cut starts at 48000. If that
  // segment gives up and nothing else runs, the basis drops back to 16000.
  return in_flight_ == 0 ? committed_ : std::max(committed_, cut_end_);
}

Recording::Segment Recording::begin_segment(const Cut& cut) {
  std::lock_guard lock(mutex_);
  ++in_flight_;
  cut_end_ = cut.to;
  live_ = Live{cut.from, cut.to, Clock::now(), std::make_shared<Abandoning>()};
  // The samples are copied under the lock because a later append() may reallocate the vector while
  // the recognition reads them.
  Segment segment{{samples_.begin() + static_cast<std::ptrdiff_t>(cut.from),
                   samples_.begin() + static_cast<std::ptrdiff_t>(cut.to)},
                  {},
                  std::make_shared<std::promise<void>>()};
  // Chains the segments: each takes its predecessor's future and leaves its own for the next. The
  // first one gets a future that is not valid.
  segment.previous = std::exchange(last_commit_, segment.committed->get_future().share());
  return segment;
}

void Recording::track(std::future<void> recognition) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(recognition));
}

std::shared_ptr<Abandoning> Recording::segment_started() {
  std::lock_guard lock(mutex_);
  if (!live_) return nullptr;
  // Restarts the clock set by begin_segment(), so time spent waiting for a thread does not count
  // as recognition time.
  live_->started = Clock::now();
  return live_->abandon;
}

void Recording::segment_ended(std::size_t length, bool recognised) {
  std::lock_guard lock(mutex_);
  if (recognised && live_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - live_->started);
    ms_per_frame_ = asr::measured_speed(length, elapsed).ms_per_frame;
  }
  live_.reset();
}

std::optional<std::string> Recording::commit(const Cut& cut, const std::string& text) {
  std::lock_guard lock(mutex_);
  --in_flight_;
  // If 0 to 16000 failed, committed_ is still 0 and the segment from 16000 is turned away.
  // Accepting it would move the position past the failed samples, and remainder() would lose them.
  if (committed_ != cut.from) return std::nullopt;
  // An empty text is not stored, but the position still advances, so a segment without words is
  // not recognised again.
  if (!text.empty()) texts_.push_back(text);
  committed_ = cut.to;
  return joined(texts_);
}

void Recording::give_up() {
  std::lock_guard lock(mutex_);
  --in_flight_;
}

void Recording::wait_for_segments() {
  // Segments started meanwhile join the list; they are taken on the next turn.
  for (;;) {
    std::vector<std::future<void>> started;
    {
      std::lock_guard lock(mutex_);
      // The list is swapped out so that the waiting happens without the lock, which the
      // recognitions themselves need in order to commit.
      started.swap(pending_);
    }
    if (started.empty()) return;
    for (auto& segment : started) segment.wait();
  }
}

std::optional<Recording::LiveSegment> Recording::live_segment() const {
  std::lock_guard lock(mutex_);
  if (!live_) return std::nullopt;
  const auto length = samples_.size();
  return LiveSegment{live_->from, live_->to,
                     std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - live_->started),
                     length > live_->to ? length - live_->to : 0, live_->abandon};
}

double Recording::ms_per_frame() const {
  std::lock_guard lock(mutex_);
  return ms_per_frame_;
}

Recording::Remainder Recording::remainder() const {
  std::lock_guard lock(mutex_);
  const auto committed = std::min(committed_, samples_.size());
  return {{samples_.begin() + static_cast<std::ptrdiff_t>(committed), samples_.end()},
          samples_.size(),
          committed,
          texts_};
}

}  // namespace ulo::app
