#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "runtime/async_lock.hpp"
#include "runtime/available_cpus.hpp"
#include "runtime/runtime.hpp"

namespace ulo::app {
namespace {

TEST(Runtime, LongBlockingWorkNeverDelaysShortBlockingWork) {
  Runtime runtime(1, 1);
  std::promise<void> release;
  const auto held = release.get_future().share();
  for (int index = 0; index < 4; ++index) runtime.post_blocking([held] { held.wait(); });
  auto quick = runtime.spawn_blocking([] { return 42; });
  ASSERT_EQ(quick.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "queued behind the long work";
  EXPECT_EQ(quick.get(), 42);
  release.set_value();
}

TEST(Runtime, StopDropsQueuedWorkAndJoins) {
  Runtime runtime(1, 1);
  std::atomic<int> ran = 0;
  runtime.post_after(std::chrono::seconds(30), [&ran] { ++ran; });
  runtime.stop();
  runtime.post([&ran] { ++ran; });
  runtime.post_blocking([&ran] { ++ran; });
  EXPECT_EQ(ran, 0);
}

TEST(AsyncLock, WaitersHoldNoThreadAndRunInArrivalOrder) {
  AsyncLock lock;
  std::vector<int> order;
  lock.acquire([&] { order.push_back(1); });
  lock.acquire([&] { order.push_back(2); });  // queued: returns at once
  lock.acquire([&] { order.push_back(3); });
  EXPECT_EQ(order, (std::vector<int>{1}));
  lock.release();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  lock.release();
  lock.release();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  lock.acquire([&] { order.push_back(4); });  // free again
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AvailableCpus, FollowsTheAffinityMaskAndTheQuota) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  std::size_t expected = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    expected = available_cpus();
  }).join();
  EXPECT_EQ(expected, 1u);

  struct Case {
    std::string_view line;
    std::optional<std::size_t> cpus;
  };
  for (const auto& c : {Case{"max 100000", std::nullopt}, Case{"150000 100000", 2}, Case{"100000 100000", 1},
                        Case{"50000 100000", 1}, Case{"garbage", std::nullopt}}) {
    EXPECT_EQ(cpus_of_quota(c.line), c.cpus) << c.line;
  }
}

}  // namespace
}  // namespace ulo::app
