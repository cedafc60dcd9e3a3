#pragma once
// What one dictation has recorded and recognised so far. The worker owns it;
// its segmenter and the segment recognitions change it through these calls
// only. One lock guards it all and is never held while recognising, waiting
// or calling out.

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "services/whisper_local.hpp"
#include "sessions/cut_planner.hpp"

namespace ulo::app {

class Recording {
 public:
  Recording() { samples_.reserve(480'000); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Keeps `block`; the length of the recording is returned.
  std::size_t append(std::span<const std::int16_t> block);

  // Segment recognitions running.
  std::size_t in_flight() const;
  // Where the next segment starts: the end of the last one started while
  // others are in flight, else the committed position (with nothing in
  // flight, one that failed left its samples to be cut again).
  std::size_t cut_basis() const;

  // A live segment over `cut` begins: its samples, the flag that abandons it,
  // and the commit of the segment before it, which it waits for so that
  // segments commit in recording order.
  struct Segment {
    std::vector<std::int16_t> samples;
    std::shared_future<void> previous;
    std::shared_ptr<std::promise<void>> committed;
  };
  Segment begin_segment(const Cut& cut);
  // Its recognition, waited for by wait_for_segments().
  void track(std::future<void> recognition);

  // The live segment's recognition starts now (returns its abandon flag), or
  // ended, recognised or not.
  std::shared_ptr<Abandoning> segment_started();
  void segment_ended(std::size_t length, bool recognised);

  // A recognised segment's text, committed in order: the committed text so
  // far, or none when an earlier segment failed and this one is left to the
  // final pass with it.
  std::optional<std::string> commit(const Cut& cut, const std::string& text);
  // A segment that committed nothing.
  void give_up();

  // Waits for every segment recognition started so far.
  void wait_for_segments();

  // What the stop sees of a segment still being recognised.
  struct LiveSegment {
    std::size_t from = 0;
    std::size_t to = 0;
    std::chrono::milliseconds elapsed{0};
    std::size_t tail = 0;  // recorded after it
    std::shared_ptr<Abandoning> abandon;
  };
  std::optional<LiveSegment> live_segment() const;
  // The speed the last finished segment showed (0: none yet).
  double ms_per_frame() const;

  // Once recording and segments are over: the samples not committed, and the
  // committed texts in order.
  struct Remainder {
    std::vector<std::int16_t> tail;
    std::size_t length = 0;
    std::size_t committed = 0;
    std::vector<std::string> texts;
  };
  Remainder remainder() const;

 private:
  struct Live {
    std::size_t from = 0;
    std::size_t to = 0;
    std::chrono::steady_clock::time_point started;
    std::shared_ptr<Abandoning> abandon;
  };

  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::size_t committed_ = 0;  // samples before it are recognised
  std::vector<std::string> texts_;
  std::size_t in_flight_ = 0;
  std::size_t cut_end_ = 0;
  std::vector<std::future<void>> pending_;
  std::shared_future<void> last_commit_;
  std::optional<Live> live_;
  double ms_per_frame_ = 0;
};

}  // namespace ulo::app
