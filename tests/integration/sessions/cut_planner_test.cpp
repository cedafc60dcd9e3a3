#include "sessions/cut_planner.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ulo::app {
namespace {

constexpr std::size_t block = 1'600;
constexpr float speech = 0.1f;
constexpr float quiet = 0.001f;

// Feeds blocks of the given levels from an empty recording, taking a cut as
// soon as one is wanted (committing it at once), and returns the cuts.
std::vector<Cut> cuts_for(const std::vector<float>& levels, bool live = true) {
  CutPlanner planner(live);
  std::vector<Cut> cuts;
  std::size_t length = 0;
  std::size_t committed = 0;
  for (const float rms : levels) {
    length += block;
    planner.observe(length, rms);
    if (!planner.cut_wanted(committed)) continue;
    if (auto cut = planner.take_cut(committed)) {
      cuts.push_back(*cut);
      committed = cut->to;
    }
  }
  return cuts;
}

std::vector<float> blocks(std::size_t count, float rms) { return std::vector<float>(count, rms); }

std::vector<float> operator+(std::vector<float> first, const std::vector<float>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct PauseCase {
  const char* name;
  std::vector<float> levels;
  std::optional<std::size_t> cut_end;  // in blocks
};

class PauseCuts : public testing::TestWithParam<PauseCase> {};

TEST_P(PauseCuts, CutOnlyAfterSevenQuietBlocksOnceFourSecondsAreUncommitted) {
  const auto cuts = cuts_for(GetParam().levels);
  if (!GetParam().cut_end) {
    EXPECT_TRUE(cuts.empty());
    return;
  }
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].from, 0u);
  EXPECT_EQ(cuts[0].to, *GetParam().cut_end * block);
  EXPECT_FALSE(cuts[0].forced);
}

INSTANTIATE_TEST_SUITE_P(
    Segmenter, PauseCuts,
    testing::Values(PauseCase{"UnderFourSecondsNeverCut", blocks(30, speech) + blocks(9, quiet), std::nullopt},
                    PauseCase{"SixQuietBlocksDoNotCut", blocks(45, speech) + blocks(6, quiet) + blocks(5, speech),
                              std::nullopt},
                    PauseCase{"SevenQuietBlocksCut", blocks(45, speech) + blocks(7, quiet) + blocks(5, speech), 52},
                    PauseCase{"QuietBeforeFourSecondsWaitsForFourSeconds",
                              blocks(20, speech) + blocks(30, quiet), 40},
                    PauseCase{"RmsAtTheThresholdIsSpeech",
                              blocks(45, speech) + blocks(7, kQuietRms) + blocks(3, speech), std::nullopt},
                    PauseCase{"SilenceAloneNeverCuts", blocks(100, quiet), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutPlannerTest, NoCutWithLiveTranscriptionOff) {
  EXPECT_TRUE(cuts_for(blocks(45, speech) + blocks(10, quiet) + blocks(300, speech), false).empty());
}

TEST(CutPlannerTest, OneCutPerPauseUntilSpeechComesBack) {
  const auto cuts = cuts_for(blocks(45, speech) + blocks(60, quiet) + blocks(45, speech) + blocks(7, quiet));
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].to, 52 * block);
  EXPECT_EQ(cuts[1].from, 52 * block);
  EXPECT_EQ(cuts[1].to, (45 + 60 + 45 + 7) * block);
}

// 25 s of speech without a pause: the cut goes to the quietest of the last
// 30 blocks lying at least 4 s after the committed position.
TEST(CutPlannerTest, ContinuousSpeechIsCutAtTheQuietestRecentBlock) {
  auto levels = blocks(250, speech);
  levels[100] = 0.001f;  // quieter, but no longer among the last 30 blocks
  levels[230] = 0.02f;
  levels[240] = 0.02f;
  levels[244] = 0.03f;
  const auto cuts = cuts_for(levels);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_TRUE(cuts[0].forced);
  EXPECT_EQ(cuts[0].to, 231 * block);  // the earliest of the two quietest
}

TEST(CutPlannerTest, ForcedCutSkipsBlocksWithinFourSecondsOfTheCommittedPosition) {
  CutPlanner planner(true);
  std::size_t length = 0;
  for (int index = 0; index < 250; ++index) {
    length += block;
    planner.observe(length, index == 225 ? 0.02f : speech);
  }
  // Committed at block 200: only blocks ending at 240 or later qualify.
  const auto cut = planner.take_cut(200 * block);
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->forced);
  EXPECT_EQ(cut->to, 240 * block);
}

TEST(CutPlannerTest, NoCutWhenLessThanFourSecondsAreUncommitted) {
  CutPlanner planner(true);
  planner.observe(100 * block, speech);
  EXPECT_FALSE(planner.take_cut(61 * block).has_value());
}

}  // namespace
}  // namespace ulo::app
