#pragma once
// The single-consumer queue that carries AudioBlocks from the audio callback
// to the consumer. The sending side runs on the real-time audio thread: it
// takes no lock, allocates nothing and never waits. Blocks go into a
// lock-free ring sized once at creation; when the consumer has fallen that
// far behind, a block is dropped and counted (the capture thread logs the
// count). The queue closes when the sender is destroyed, after the blocks
// already sent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "ulo/audio/format.hpp"

namespace ulo::services {

// Room for a whole dictation (the recording stops at 300 s), so no block is
// ever dropped while the consumer catches up; pages are only touched as the
// ring fills, so the unused room costs address space, not memory.
inline constexpr std::size_t kQueuedBlocks = 3'072;

struct BlockQueueState;

class BlockSender {
 public:
  explicit BlockSender(std::shared_ptr<BlockQueueState> state) : state_(std::move(state)) {}
  BlockSender(BlockSender&&) noexcept = default;
  BlockSender& operator=(BlockSender&&) noexcept;
  ~BlockSender();

  // Queues a block of kBlockSamples samples; dropped when the receiver is
  // gone, dropped and counted when the ring is full.
  void send(std::span<const std::int16_t> block);
  // Blocks dropped on a full ring so far, shared with whoever reports them.
  std::shared_ptr<const std::atomic<std::uint64_t>> overflows() const;

 private:
  void close();
  std::shared_ptr<BlockQueueState> state_;
};

// The consumer may wait on its own thread with receive() / wait_for(), or
// poll with try_receive(); every send wakes a waiting receive.
class BlockReceiver {
 public:
  explicit BlockReceiver(std::shared_ptr<BlockQueueState> state) : state_(std::move(state)) {}
  BlockReceiver(BlockReceiver&&) noexcept = default;
  BlockReceiver& operator=(BlockReceiver&&) noexcept;
  ~BlockReceiver();

  // Waits for the next block; nullopt once the queue is closed and empty.
  std::optional<audio::AudioBlock> receive();
  // The next block if one is waiting.
  std::optional<audio::AudioBlock> try_receive();
  // True when a block is waiting or the queue is closed, within `timeout`.
  bool wait_for(std::chrono::milliseconds timeout);
  // Closed by the sender and nothing left to receive.
  bool finished() const;

 private:
  void detach();
  std::shared_ptr<BlockQueueState> state_;
};

std::pair<BlockSender, BlockReceiver> make_block_queue(std::size_t capacity_blocks = kQueuedBlocks);

}  // namespace ulo::services
