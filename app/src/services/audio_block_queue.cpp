/*
 * Implements both ends of the block queue over one shared BlockQueueState, which lives until the
 * last end lets go of it. send() pushes samples and then releases a token; receive() and
 * wait_for() look at the ring first and sleep on a token only when it holds no whole block.
 * Closing uses the same wake-up, so a sleeping consumer learns of the end. The ring is
 * single-producer, single-consumer: one thread at a time may send and one may receive.
 */
#include "services/audio_block_queue.hpp"

#include <semaphore>

#include <boost/lockfree/spsc_queue.hpp>

namespace ulo::services {

using audio::kBlockSamples;

// The ring holds samples; the sender only ever writes whole blocks, so the
// reader always finds a multiple of kBlockSamples.
struct BlockQueueState {
  explicit BlockQueueState(std::size_t capacity_blocks) : samples(capacity_blocks * kBlockSamples) {}

  boost::lockfree::spsc_queue<std::int16_t> samples;
  // One token per send or close; a waiter that takes a token re-checks the ring.
  std::counting_semaphore<> wake{0};
  std::atomic<bool> closed = false;
  std::atomic<bool> receiver_gone = false;
  // Held by its own shared_ptr, so the count can still be read after both ends of the queue are
  // gone.
  std::shared_ptr<std::atomic<std::uint64_t>> overflows = std::make_shared<std::atomic<std::uint64_t>>(0);

  std::optional<audio::AudioBlock> pop() {
    if (samples.read_available() < kBlockSamples) return std::nullopt;
    audio::AudioBlock block(kBlockSamples);
    samples.pop(block.data(), kBlockSamples);
    return block;
  }
  // Read `closed` before the ring: a block sent before the close is seen.
  bool finished() const { return closed.load(std::memory_order_acquire) && samples.read_available() < kBlockSamples; }
};

BlockSender& BlockSender::operator=(BlockSender&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

BlockSender::~BlockSender() { close(); }

void BlockSender::close() {
  if (!state_) return;
  // The flag is set before the token is released: the other way round, a receiver could take the
  // token, see an open queue and sleep with nothing left to wake it.
  state_->closed.store(true, std::memory_order_release);
  state_->wake.release();
  state_.reset();
}

void BlockSender::send(std::span<const std::int16_t> block) {
  if (block.size() != kBlockSamples || state_->receiver_gone.load(std::memory_order_relaxed)) return;
  // Checking for room for a whole block first keeps push() from storing part of one, which would
  // shift the blocks after it.
  if (state_->samples.write_available() < kBlockSamples) {
    state_->overflows->fetch_add(1, std::memory_order_relaxed);
    return;
  }
  state_->samples.push(block.data(), block.size());
  state_->wake.release();
}

std::shared_ptr<const std::atomic<std::uint64_t>> BlockSender::overflows() const { return state_->overflows; }

BlockReceiver& BlockReceiver::operator=(BlockReceiver&& other) noexcept {
  if (this != &other) {
    detach();
    state_ = std::move(other.state_);
  }
  return *this;
}

BlockReceiver::~BlockReceiver() { detach(); }

void BlockReceiver::detach() {
  if (state_) state_->receiver_gone.store(true, std::memory_order_relaxed);
}

std::optional<audio::AudioBlock> BlockReceiver::receive() {
  while (true) {
    if (auto block = state_->pop()) return block;
    if (state_->finished()) return std::nullopt;
    state_->wake.acquire();
  }
}

std::optional<audio::AudioBlock> BlockReceiver::try_receive() { return state_->pop(); }

bool BlockReceiver::wait_for(std::chrono::milliseconds timeout) {
  // The deadline is fixed once: tokens left over from blocks already taken by try_receive() cost
  // extra rounds of the loop but do not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (state_->samples.read_available() >= kBlockSamples || state_->finished()) return true;
    if (!state_->wake.try_acquire_until(deadline)) {
      return state_->samples.read_available() >= kBlockSamples || state_->finished();
    }
  }
}

bool BlockReceiver::finished() const { return state_->finished(); }

std::pair<BlockSender, BlockReceiver> make_block_queue(std::size_t capacity_blocks) {
  auto state = std::make_shared<BlockQueueState>(capacity_blocks);
  return {BlockSender(state), BlockReceiver(state)};
}

}  // namespace ulo::services
