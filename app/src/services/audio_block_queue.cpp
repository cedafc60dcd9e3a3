#include "services/audio_block_queue.hpp"

namespace ulo::services {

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
  channel_->close();
  channel_.reset();
}

// A channel closed by a departed receiver drops the block.
void BlockSender::send(audio::AudioBlock&& block) { (void)channel_->send(std::move(block)); }

BlockReceiver& BlockReceiver::operator=(BlockReceiver&& other) noexcept {
  if (this != &other) {
    detach();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

BlockReceiver::~BlockReceiver() { detach(); }

void BlockReceiver::detach() {
  if (channel_) channel_->discard();
}

std::optional<audio::AudioBlock> BlockReceiver::receive() { return channel_->receive(); }

std::optional<audio::AudioBlock> BlockReceiver::try_receive() { return channel_->try_receive(); }

bool BlockReceiver::wait_for(std::chrono::milliseconds timeout) { return channel_->wait_for(timeout); }

bool BlockReceiver::finished() const { return channel_->finished(); }

std::pair<BlockSender, BlockReceiver> make_block_queue() {
  auto channel = std::make_shared<AudioBlockChannel>();
  return {BlockSender(channel), BlockReceiver(channel)};
}

}  // namespace ulo::services
