#include "ulo/stats/usage_stats.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "temp_dir.hpp"
#include "ulo/db/history.hpp"

namespace ulo::stats {
namespace {

using namespace std::chrono;

// Stored time stamps are UTC; the helper turns a Paris wall-clock time into one.
std::string paris_summer(sys_days day, hours h, minutes m = 0min) {
  return db::stored_timestamp(day + h + m - 2h);
}

struct Row {
  std::string text;
  std::string created_at;
  std::optional<std::int64_t> duration_ms = std::nullopt;
  std::optional<std::string> app_context = std::nullopt;
  std::optional<std::string> raw_text = std::nullopt;
};

class Stats : public ::testing::Test {
 protected:
  UsageStats compute(const std::vector<Row>& rows, system_clock::time_point now, std::string_view zone_name = "Europe/Paris") {
    const auto zone = named_zone(zone_name);
    EXPECT_NE(zone, nullptr);
    UsageStatsBuilder builder(*zone);
    for (const auto& row : rows) {
      const auto view = [](const std::optional<std::string>& text) -> std::optional<std::string_view> {
        if (text) return std::string_view(*text);
        return std::nullopt;
      };
      builder.add({row.text, view(row.raw_text), row.duration_ms, view(row.app_context), row.created_at});
    }
    return builder.finish(now);
  }

  // Monday 6 May 2024, noon in Paris.
  const sys_days monday_ = sys_days{2024y / May / 6};
  const system_clock::time_point noon_ = monday_ + 10h;
};

TEST_F(Stats, EmptyHistoryGivesZerosAndFourteenDates) {
  const auto json = to_json(compute({}, noon_));
  EXPECT_EQ(json["totalDictations"], 0);
  EXPECT_EQ(json["averageWpm"], 0.0);
  ASSERT_EQ(json["daily"].size(), 14u);
  EXPECT_EQ(json["daily"].front().dump(), R"({"date":"2024-04-23","words":0,"dictations":0,"speakingMs":0})");
  EXPECT_EQ(json["daily"].back()["date"], "2024-05-06");
  EXPECT_EQ(json["activity"].dump(), nlohmann::json(ActivityGrid{}).dump());
  EXPECT_TRUE(json["firstDictationAt"].is_null());
  EXPECT_EQ(json["activeDaysFirstWeek"], 0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"totalDictations", "totalWords", "totalSpeakingMs", "wordsToday",
                                            "dictationsToday", "wordsThisWeek", "currentStreakDays", "averageWpm",
                                            "daily", "topApps", "topWords", "activity", "firstDictationAt",
                                            "activeDaysFirstWeek"}));
}

TEST_F(Stats, StreakCountsBackFromTodayOrYesterday) {
  struct Case {
    std::vector<int> days_ago;
    std::uint64_t streak;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, 3}, {{1, 2}, 2}, {{0, 2, 3}, 1}, {{2, 3}, 0}, {{}, 0}, {{0, 0, 1, 3}, 2},
  };
  for (const auto& c : cases) {
    std::vector<Row> rows;
    for (int ago : c.days_ago) rows.push_back({"un mot", paris_summer(monday_ - days{ago}, 9h)});
    EXPECT_EQ(compute(rows, noon_).current_streak_days, c.streak) << ::testing::PrintToString(c.days_ago);
  }
}

TEST_F(Stats, LocalSlotsWeekdaysAndDates) {
  struct Case {
    std::string created_at;
    std::string zone;
    int weekday;
    int slot;
    std::string date;
  };
  const std::vector<Case> cases = {
      {paris_summer(monday_ - days{1}, 23h, 30min), "Europe/Paris", 6, 7, "2024-05-05"},
      {paris_summer(monday_, 2h, 59min), "Europe/Paris", 0, 0, "2024-05-06"},
      {paris_summer(monday_, 3h), "Europe/Paris", 0, 1, "2024-05-06"},
      // Stored just before midnight UTC, it is already the next morning in Tokyo.
      {"2024-05-05T23:30:00+00:00", "Asia/Tokyo", 0, 2, "2024-05-06"},
      {"2024-05-06T01:00:00+00:00", "America/New_York", 6, 7, "2024-05-05"},
      // Offsets other than UTC in the stored text are honoured.
      {"2024-05-06T08:15:00+09:00", "Europe/Paris", 0, 0, "2024-05-06"},
      // Winter time in Paris is UTC+1.
      {"2024-01-15T22:30:00+00:00", "Europe/Paris", 0, 7, "2024-01-15"},
  };
  for (const auto& c : cases) {
    const auto stats = compute({{"bonjour", c.created_at}}, noon_, c.zone);
    ActivityGrid expected{};
    expected[c.weekday][c.slot] = 1;
    EXPECT_EQ(stats.activity, expected) << c.created_at << " in " << c.zone;
    EXPECT_EQ(stats.first_dictation_at, c.date) << c.created_at << " in " << c.zone;
  }
}

TEST_F(Stats, TodayWeekAndSeriesUseLocalDays) {
  std::vector<Row> rows = {
      {"un deux trois", paris_summer(monday_, 8h), 3000},
      {"", paris_summer(monday_, 9h), 500},          // counted, no words
      {"quatre cinq", paris_summer(monday_ - days{6}, 8h), 1000},  // previous Tuesday
      {"six", paris_summer(monday_ - days{7}, 8h), 1000},          // previous Monday: outside the week
      {"sept", "pas une date", 1000},                              // skipped entirely
  };
  const auto stats = compute(rows, noon_);
  EXPECT_EQ(stats.total_dictations, 4u);
  EXPECT_EQ(stats.total_words, 6u);
  EXPECT_EQ(stats.total_speaking_ms, 5500u);
  EXPECT_EQ(stats.words_today, 3u);
  EXPECT_EQ(stats.dictations_today, 2u);
  EXPECT_EQ(stats.words_this_week, 5u);
  EXPECT_DOUBLE_EQ(stats.average_wpm, 6.0 / (5500.0 / 60000.0));
  EXPECT_EQ(stats.daily.back(), (DayFigures{"2024-05-06", 3, 2, 3500}));
  EXPECT_EQ(stats.daily[7], (DayFigures{"2024-04-30", 2, 1, 1000}));
  EXPECT_EQ(stats.daily[6], (DayFigures{"2024-04-29", 1, 1, 1000}));
}

TEST_F(Stats, TopWordsKeepOnlyRepeatedPlainWords) {
  const std::string at = paris_summer(monday_, 9h);
  const std::vector<Row> rows = {
      {"Projet, projet PROJET projet.", at},           // 4, case and punctuation folded
      {"l'avion l'avion l'avion avion", at},           // elisions dropped: avion only once
      {"3D 3D 3D week-end week-end week-end", at},     // digits and hyphens inside: dropped
      {"les les les ok ok ok Été été «été»", at},      // stop words, short words; accents lower-cased
      {"réunion réunion", at},                         // twice only
      {"zèbre zèbre zèbre", at},
      {"texte final", at, std::nullopt, std::nullopt, "Client client client"},  // raw text is the source
      {"bureau bureau bureau", at, std::nullopt, std::nullopt, ""},             // empty raw text still wins
  };
  const auto top = compute(rows, noon_).top_words;
  EXPECT_EQ(top, (std::vector<WordCount>{{"projet", 4}, {"client", 3}, {"zèbre", 3}, {"été", 3}}));
}

TEST_F(Stats, TopWordsStopAtEight) {
  std::vector<Row> rows;
  const std::vector<std::string> words = {"alpha", "bravo", "charlie", "delta", "echo",
                                          "foxtrot", "golf", "hotel", "india", "juliett"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string text;
    for (std::size_t n = 0; n < 3 + i % 2; ++n) text += words[i] + " ";
    rows.push_back({text, paris_summer(monday_, 9h)});
  }
  const auto top = compute(rows, noon_).top_words;
  ASSERT_EQ(top.size(), 8u);
  EXPECT_EQ(top.front(), (WordCount{"bravo", 4}));
  EXPECT_EQ(top.back(), (WordCount{"echo", 3}));
}

TEST_F(Stats, TopAppsRankByDictationsThenWords) {
  const std::string at = paris_summer(monday_, 9h);
  std::vector<Row> rows = {
      {"a", at, 0, "Mail"},   {"b", at, 0, "Mail"},   {"c", at, 0, "Mail"},
      {"un deux trois quatre cinq six", at, 0, "Notes"}, {"x y z w", at, 0, "Notes"},
      {"un", at, 0, "Slack"}, {"un deux trois", at, 0, "Slack"}, {"sans app", at},
  };
  for (const auto* app : {"A", "B", "C"}) rows.push_back({"mot", at, 0, app});
  const auto top = compute(rows, noon_).top_apps;
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0], (AppFigures{"Mail", 3, 3}));
  EXPECT_EQ(top[1], (AppFigures{"Notes", 2, 10}));
  EXPECT_EQ(top[2], (AppFigures{"Slack", 2, 4}));
}

TEST_F(Stats, FirstWeekCountsDistinctDaysFromTheFirstDictation) {
  const sys_days first = sys_days{2024y / April / 1};
  const std::vector<Row> rows = {
      {"a", paris_summer(first, 10h)}, {"b", paris_summer(first, 18h)},
      {"c", paris_summer(first + days{1}, 10h)}, {"d", paris_summer(first + days{7}, 10h)},
  };
  const auto stats = compute(rows, noon_);
  EXPECT_EQ(stats.first_dictation_at, "2024-04-01");
  EXPECT_EQ(stats.active_days_first_week, 2u);
}

TEST(StatsQuery, ReadsTheHistoryTableAndRejectsDamagedRows) {
  testing_support::TempDir dir;
  auto db = db::open_history_db(dir.path() / "history.db");
  ASSERT_TRUE(db.has_value()) << db.error();
  const auto now = sys_days{2024y / May / 6} + 10h;
  ASSERT_TRUE(db::history::insert(*db, {.text = "Bonjour Marie", .duration_ms = 2000, .app_context = "Mail"}, now));
  ASSERT_TRUE(db::history::insert(*db, {.text = "", .raw_text = "euh"}, now));
  const auto zone = named_zone("Europe/Paris");
  auto stats = compute_usage_stats(*db, *zone, now);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  EXPECT_EQ(stats->total_dictations, 2u);
  EXPECT_EQ(stats->total_words, 2u);
  EXPECT_EQ(stats->top_apps, (std::vector<AppFigures>{{"Mail", 1, 2}}));

  ASSERT_TRUE(db->execute("INSERT INTO transcriptions VALUES ('x', 'mot', NULL, NULL, X'00', "
                          "'2024-05-06T08:00:00+00:00', NULL, NULL)"));
  stats = compute_usage_stats(*db, *zone, now);
  ASSERT_FALSE(stats.has_value());
  EXPECT_EQ(stats.error(), "failed to read stats rows: Invalid column type Blob at index: 3, name: app_context");
}

TEST(LocalZones, UnknownNamesAreRefused) { EXPECT_EQ(named_zone("Mars/Olympus"), nullptr); }

TEST(LocalZones, TheMachineZoneIsReadAtEachCall) {
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  const auto instant = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));  // November 2023
  for (const auto& [zone, offset] : {std::pair{"Asia/Tokyo", 9}, std::pair{"America/Sao_Paulo", -3}}) {
    ::setenv("TZ", zone, 1);
    EXPECT_EQ(machine_zone()->utc_offset(instant), std::chrono::hours(offset)) << zone;
  }
  previous ? (void)::setenv("TZ", previous->c_str(), 1) : (void)::unsetenv("TZ");
}

}  // namespace
}  // namespace ulo::stats
