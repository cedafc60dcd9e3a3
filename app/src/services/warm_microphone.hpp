#pragma once
// The microphone kept open after a dictation ("Micro toujours prêt"): the
// keeper owns the still-running capture for the chosen time, feeding what it
// hears into a 300 ms pre-roll ring in memory, and hands both to the next
// dictation so that a word said with the press is kept. When the time is up,
// or when it is closed (the setting went to 0, the app quits), the capture is
// released and the ring wiped. The ring only ever holds what was heard after
// the hand-over: a block the dictation left in the queue is dropped, so a
// pre-roll never brings back audio from before that dictation ended.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "services/audio_block_queue.hpp"
#include "services/audio_stream.hpp"

namespace ulo::services {

// A capture still running, and the consuming end of its block queue.
struct OpenCapture {
  AudioStream stream;
  BlockReceiver blocks;
};

// What a dictation starts with when the microphone was kept open.
struct WarmStart {
  OpenCapture capture;
  // At most 300 ms heard just before the take, oldest first; the capture's
  // next block follows it without a gap.
  std::vector<std::int16_t> preroll;
};

class WarmMicrophone {
 public:
  WarmMicrophone();
  WarmMicrophone(const WarmMicrophone&) = delete;
  WarmMicrophone& operator=(const WarmMicrophone&) = delete;
  // Closes what it keeps.
  ~WarmMicrophone();

  // Keeps `capture` open for `duration`, closing any capture kept before. A
  // zero duration closes it at once.
  void keep(OpenCapture capture, std::chrono::milliseconds duration);
  // The kept capture and its pre-roll, if one is still open; nothing is kept
  // afterwards.
  std::optional<WarmStart> take();
  // Releases the kept capture and wipes its ring.
  void close();
  // The same, done by the keeper's own thread within moments; returns at once.
  void close_soon();
  bool is_open() const;

 private:
  struct Kept;
  std::unique_ptr<Kept> take_kept();

  mutable std::mutex mutex_;
  std::unique_ptr<Kept> kept_;
};

}  // namespace ulo::services
