/*
 * Checks how Channel behaves when it is closed, discarded or waited on, partly with a second
 * thread. A channel is finished once it is closed and its queue is empty, so items sent before
 * close() are still delivered.
 */
#include <thread>

#include <gtest/gtest.h>

#include "ulo/channel.hpp"

namespace ulo {
namespace {

using namespace std::chrono_literals;

TEST(Channel, CloseLetsTheReceiverDrainWhatWasSent) {
  Channel<int> channel;
  EXPECT_TRUE(channel.send(1));
  EXPECT_TRUE(channel.send(2));
  channel.close();
  EXPECT_FALSE(channel.send(3)) << "sending after close is refused";
  EXPECT_FALSE(channel.finished());
  EXPECT_EQ(channel.receive(), 1);
  EXPECT_EQ(channel.try_receive(), 2);
  EXPECT_TRUE(channel.finished());
  EXPECT_EQ(channel.receive(), std::nullopt);
}

TEST(Channel, DiscardDropsWhatIsQueued) {
  Channel<int> channel;
  channel.send(1);
  channel.discard();
  // discard() closes the channel as well as emptying it.
  EXPECT_FALSE(channel.send(2));
  EXPECT_TRUE(channel.finished());
}

TEST(Channel, WaitingEndsOnAnItemOnCloseOrOnTimeout) {
  Channel<int> channel;
  EXPECT_FALSE(channel.wait_for(10ms));
  EXPECT_EQ(channel.receive_for(10ms), std::nullopt);
  std::thread sender([&] { channel.send(7); });
  // Waiting does not consume the item: the 7 is still there for receive_for below.
  EXPECT_TRUE(channel.wait_for(5s));
  sender.join();
  EXPECT_EQ(channel.receive_for(10ms), 7);
  std::thread closer([&] { channel.close(); });
  EXPECT_EQ(channel.receive(), std::nullopt) << "a blocked receive wakes when the channel closes";
  closer.join();
}

}  // namespace
}  // namespace ulo
