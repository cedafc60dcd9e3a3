/*
 * Checks that PrerollRing keeps the newest samples up to its capacity and hands them back oldest
 * first. Pushed samples carry consecutive numbers, so comparing the result of take() with a
 * numbered run shows at once which samples survived and in what order.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "ulo/audio/preroll_ring.hpp"

namespace ulo::audio {
namespace {

// Samples numbered from `first` on, so that the ring's content tells which
// pushed samples it kept.
std::vector<std::int16_t> numbered(int first, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  std::iota(samples.begin(), samples.end(), static_cast<std::int16_t>(first));
  return samples;
}

struct KeptCase {
  std::string name;
  std::vector<std::size_t> pushes;  // sizes, numbered on from 1
  // With pushes numbered from 1, this is the total pushed minus kept, plus 1: sizes 6 and 7 make
  // 13 samples, and a ring of 10 keeps 4 to 13.
  int oldest_kept;                  // 0: nothing kept
  std::size_t kept;
};

class PrerollKept : public testing::TestWithParam<KeptCase> {};

TEST_P(PrerollKept, HoldsTheNewestSamplesOldestFirst) {
  PrerollRing ring(10);
  int next = 1;
  for (const auto size : GetParam().pushes) {
    ring.push(numbered(next, size));
    next += static_cast<int>(size);
  }
  EXPECT_EQ(ring.size(), GetParam().kept);
  // size() is read first because take() empties the ring.
  EXPECT_EQ(ring.take(), numbered(GetParam().oldest_kept, GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(
    PrerollRing, PrerollKept,
    testing::Values(KeptCase{"Nothing", {}, 0, 0}, KeptCase{"LessThanItHolds", {3, 4}, 1, 7},
                    KeptCase{"ExactlyFull", {10}, 1, 10}, KeptCase{"WrappedAround", {6, 7}, 4, 10},
                    KeptCase{"WrappedManyTimes", {4, 4, 4, 4, 4, 3}, 14, 10},
                    KeptCase{"OnePushLongerThanItHolds", {2, 25}, 18, 10}),
    [](const auto& info) { return info.param.name; });

TEST(PrerollRing, HoldsThreeHundredMillisecondsByDefault) {
  PrerollRing ring;
  ring.push(numbered(0, kBlockSamples * 4));
  // Of 6'400 samples pushed the last 4'800 stay, so the oldest one left is number 1'600, which is
  // one block in.
  EXPECT_EQ(ring.size(), 4'800u);
  EXPECT_EQ(ring.take().front(), static_cast<std::int16_t>(kBlockSamples));
}

// What was taken (or cleared) never comes back: only what is pushed after.
TEST(PrerollRing, TakenOrClearedSamplesNeverComeBack) {
  PrerollRing ring(10);
  ring.push(numbered(1, 8));
  EXPECT_EQ(ring.take().size(), 8u);
  EXPECT_TRUE(ring.take().empty());
  ring.push(numbered(100, 3));
  EXPECT_EQ(ring.take(), numbered(100, 3));

  // The ring is filled to capacity here, so clear() is tried on a full ring.
  ring.push(numbered(1, 10));
  ring.clear();
  ring.push(numbered(200, 2));
  EXPECT_EQ(ring.take(), numbered(200, 2));
}

}  // namespace
}  // namespace ulo::audio
