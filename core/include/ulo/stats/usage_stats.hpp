#pragma once
// Usage statistics over the whole history: totals, today and this week, a
// 14-day series, the streak, the speaking rate, favourite applications and
// words, an activity grid by weekday (Monday first) and three-hour slot, and
// the first-week figures. Dates are local dates of the given zone.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulo/db/sqlite.hpp"
#include "ulo/stats/local_zone.hpp"
#include "ulo/stats/word_counter.hpp"

namespace ulo::stats {

struct DayFigures {
  std::string date;  // "%Y-%m-%d"
  std::uint64_t words = 0;
  std::uint64_t dictations = 0;
  std::uint64_t speaking_ms = 0;
  bool operator==(const DayFigures&) const = default;
};

struct AppFigures {
  std::string app_context;
  std::uint64_t dictations = 0;
  std::uint64_t words = 0;
  bool operator==(const AppFigures&) const = default;
};

using ActivityGrid = std::array<std::array<std::uint64_t, 8>, 7>;

struct UsageStats {
  std::uint64_t total_dictations = 0;
  std::uint64_t total_words = 0;
  std::uint64_t total_speaking_ms = 0;
  std::uint64_t words_today = 0;
  std::uint64_t dictations_today = 0;
  std::uint64_t words_this_week = 0;
  std::uint64_t current_streak_days = 0;
  double average_wpm = 0;
  std::vector<DayFigures> daily;
  std::vector<AppFigures> top_apps;
  std::vector<WordCount> top_words;
  ActivityGrid activity{};
  std::optional<std::string> first_dictation_at;
  std::uint64_t active_days_first_week = 0;
};

nlohmann::ordered_json to_json(const UsageStats& stats);

// One stored dictation as the statistics read it.
struct DictationRow {
  std::string_view text;
  std::optional<std::string_view> raw_text;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string_view> app_context;
  std::string_view created_at;
};

// Accumulates rows one at a time, so the table is never copied in memory.
class UsageStatsBuilder {
 public:
  explicit UsageStatsBuilder(const LocalZone& zone) : zone_(zone) {}

  // A row whose time stamp does not parse is skipped entirely.
  void add(const DictationRow& row);
  // `now` decides which local date is today.
  UsageStats finish(std::chrono::system_clock::time_point now) const;

 private:
  struct DayTotals {
    std::uint64_t words = 0;
    std::uint64_t dictations = 0;
    std::uint64_t speaking_ms = 0;
  };
  struct AppTotals {
    std::uint64_t dictations = 0;
    std::uint64_t words = 0;
  };

  const DayTotals* day(int local_day) const;
  void fill_days(UsageStats& stats, int today) const;
  std::vector<AppFigures> top_apps() const;

  const LocalZone& zone_;
  std::uint64_t total_dictations_ = 0;
  std::uint64_t total_words_ = 0;
  std::uint64_t total_speaking_ms_ = 0;
  std::unordered_map<int, DayTotals> days_;  // keyed by local days since 1970-01-01
  std::unordered_map<std::string, AppTotals> apps_;
  ActivityGrid activity_{};
  WordCounter words_;
};

// Reads every row of the history table (the caller holds the database mutex)
// and computes the statistics. Errors name the failed step.
std::expected<UsageStats, std::string> compute_usage_stats(db::Connection& connection, const LocalZone& zone,
                                                           std::chrono::system_clock::time_point now);

}  // namespace ulo::stats
