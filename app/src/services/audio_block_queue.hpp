#pragma once
// The unbounded single-consumer queue that carries AudioBlocks from the audio
// callback to the consumer. Sending never waits; the queue closes when the
// sender is destroyed, after the blocks already sent.

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "ulo/audio/format.hpp"
#include "ulo/channel.hpp"

namespace ulo::services {

using AudioBlockChannel = Channel<audio::AudioBlock>;

class BlockSender {
 public:
  explicit BlockSender(std::shared_ptr<AudioBlockChannel> channel) : channel_(std::move(channel)) {}
  BlockSender(BlockSender&&) noexcept = default;
  BlockSender& operator=(BlockSender&&) noexcept;
  ~BlockSender();

  // Drops the block when the receiver is gone.
  void send(audio::AudioBlock&& block);

 private:
  void close();
  std::shared_ptr<AudioBlockChannel> channel_;
};

class BlockReceiver {
 public:
  explicit BlockReceiver(std::shared_ptr<AudioBlockChannel> channel) : channel_(std::move(channel)) {}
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
  std::shared_ptr<AudioBlockChannel> channel_;
};

std::pair<BlockSender, BlockReceiver> make_block_queue();

}  // namespace ulo::services
