#include "services/audio_block_queue.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace ulo::services {

struct AudioBlockChannel {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<audio::AudioBlock> blocks;
  bool closed = false;
  bool receiver_gone = false;
};

BlockSender& BlockSender::operator=(BlockSender&& other) noexcept {
  if (this != &other) {
    close();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

BlockSender::~BlockSender() { close(); }

void BlockSender::close() {
  if (!channel_) return;
  {
    std::lock_guard lock(channel_->mutex);
    channel_->closed = true;
  }
  channel_->ready.notify_all();
  channel_.reset();
}

void BlockSender::send(audio::AudioBlock&& block) {
  {
    std::lock_guard lock(channel_->mutex);
    if (channel_->receiver_gone) return;
    channel_->blocks.push_back(std::move(block));
  }
  channel_->ready.notify_one();
}

BlockReceiver& BlockReceiver::operator=(BlockReceiver&& other) noexcept {
  if (this != &other) {
    detach();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

BlockReceiver::~BlockReceiver() { detach(); }

void BlockReceiver::detach() {
  if (!channel_) return;
  std::lock_guard lock(channel_->mutex);
  channel_->receiver_gone = true;
  channel_->blocks.clear();
}

std::optional<audio::AudioBlock> BlockReceiver::receive() {
  std::unique_lock lock(channel_->mutex);
  channel_->ready.wait(lock, [this] { return !channel_->blocks.empty() || channel_->closed; });
  if (channel_->blocks.empty()) return std::nullopt;
  auto block = std::move(channel_->blocks.front());
  channel_->blocks.pop_front();
  return block;
}

std::optional<audio::AudioBlock> BlockReceiver::try_receive() {
  std::lock_guard lock(channel_->mutex);
  if (channel_->blocks.empty()) return std::nullopt;
  auto block = std::move(channel_->blocks.front());
  channel_->blocks.pop_front();
  return block;
}

bool BlockReceiver::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(channel_->mutex);
  return channel_->ready.wait_for(lock, timeout, [this] { return !channel_->blocks.empty() || channel_->closed; });
}

bool BlockReceiver::finished() const {
  std::lock_guard lock(channel_->mutex);
  return channel_->closed && channel_->blocks.empty();
}

std::pair<BlockSender, BlockReceiver> make_block_queue() {
  auto channel = std::make_shared<AudioBlockChannel>();
  return {BlockSender(channel), BlockReceiver(channel)};
}

}  // namespace ulo::services
