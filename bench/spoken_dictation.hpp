#pragma once
// What the dictation benchmarks share: a microphone that speaks French
// sentences (espeak-ng) for as long as asked, and a count of the metered
// blocks of the running dictation.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>

#include "events/event_bus.hpp"
#include "file_audio_host.hpp"

namespace ulo::bench {

// French sentences, each followed by a second of silence, cut to `seconds`:
// a dictation that ends while the user still speaks. `scratch` holds the
// sentences' WAV files.
platform::VirtualInput spoken_microphone(double seconds, const std::filesystem::path& scratch);

class BlockCounter {
 public:
  explicit BlockCounter(app::EventBus& bus);
  ~BlockCounter();
  BlockCounter(const BlockCounter&) = delete;
  BlockCounter& operator=(const BlockCounter&) = delete;

  bool wait_for(std::size_t blocks, std::chrono::seconds timeout);

 private:
  app::EventBus& bus_;
  app::EventBus::Subscription subscription_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;
};

}  // namespace ulo::bench
