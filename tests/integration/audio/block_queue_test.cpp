/*
 * Checks the queue that carries audio blocks from a sender to a consumer: order, overflow, waking
 * a waiting reader, and what one end sees once the other is gone. An end is closed by destroying
 * it, which the tests do by moving it into a scope that finishes at once.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "services/audio_block_queue.hpp"

namespace ulo::services {
namespace {

using audio::kBlockSamples;

std::vector<std::int16_t> block_of(std::int16_t value) { return std::vector<std::int16_t>(kBlockSamples, value); }

TEST(BlockQueueTest, DeliversInOrderThenEndsAfterTheSenderCloses) {
  auto [sender, receiver] = make_block_queue(4);
  sender.send(block_of(1));
  sender.send(block_of(2));
  { auto closing = std::move(sender); }
  // The sender is gone, but two blocks remain; the queue counts as finished once they are read.
  EXPECT_FALSE(receiver.finished());
  EXPECT_EQ(receiver.receive(), block_of(1));
  EXPECT_EQ(receiver.try_receive(), block_of(2));
  EXPECT_TRUE(receiver.finished());
  EXPECT_FALSE(receiver.receive().has_value());
  // On a closed queue there is nothing left to wait for, so wait_for() returns true even with no
  // time given.
  EXPECT_TRUE(receiver.wait_for(std::chrono::milliseconds(0)));
}

TEST(BlockQueueTest, AFullRingDropsAndCountsInsteadOfWaiting) {
  auto [sender, receiver] = make_block_queue(2);
  const auto overflows = sender.overflows();
  for (std::int16_t value = 1; value <= 5; ++value) sender.send(block_of(value));
  // With room for two, blocks 1 and 2 stay and 3, 4 and 5 are dropped: the newest give way, not
  // the oldest.
  EXPECT_EQ(overflows->load(), 3u);
  EXPECT_EQ(receiver.try_receive(), block_of(1));
  // Reading block 1 freed a place, so this one is kept and arrives after block 2.
  sender.send(block_of(6));
  EXPECT_EQ(receiver.try_receive(), block_of(2));
  EXPECT_EQ(receiver.try_receive(), block_of(6));
  EXPECT_FALSE(receiver.try_receive().has_value());
  // The queue is empty but still open, so the wait runs out and returns false.
  EXPECT_FALSE(receiver.wait_for(std::chrono::milliseconds(20)));
}

TEST(BlockQueueTest, AWaitingConsumerIsWokenByEachSendAndByTheClose) {
  auto [sender, receiver] = make_block_queue(128);  // room for every block: none is dropped
  auto consumer = std::async(std::launch::async, [&receiver] {
    std::vector<std::int16_t> firsts;
    while (auto block = receiver.receive()) firsts.push_back(block->front());
    return firsts;
  });
  // Taken before the sender is moved away; the counter stays readable after the sender is
  // destroyed.
  const auto sender_overflows = sender.overflows();
  for (std::int16_t value = 1; value <= 100; ++value) {
    sender.send(block_of(value));
    // The pauses let the consumer empty the queue and fall asleep, so that later sends must wake
    // it.
    if (value % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  { auto closing = std::move(sender); }
  ASSERT_EQ(consumer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(sender_overflows->load(), 0u);
  const auto firsts = consumer.get();
  ASSERT_EQ(firsts.size(), 100u);
  for (std::size_t index = 0; index < firsts.size(); ++index) EXPECT_EQ(firsts[index], index + 1);
}

TEST(BlockQueueTest, BlocksForAGoneReceiverAreDroppedUncounted) {
  auto [sender, receiver] = make_block_queue(1);
  { auto leaving = std::move(receiver); }
  sender.send(block_of(1));
  sender.send(block_of(2));
  // With a live receiver the second send would overflow the single place and count 1.
  EXPECT_EQ(sender.overflows()->load(), 0u);
}

}  // namespace
}  // namespace ulo::services
