/*
 * Turns dictation rows into usage figures: totals, a daily series, a streak, top applications and
 * words, and an activity grid. add files each row under its local calendar day and updates the
 * running totals; finish derives the figures from them for a given moment without changing the
 * builder, and to_json writes them out. Days are plain integers counted from 1970-01-01 in local
 * time, which makes day ranges and streaks simple arithmetic.
 */
#include "ulo/stats/usage_stats.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "ulo/db/timestamp.hpp"
#include "ulo/saturating.hpp"

namespace ulo::stats {
namespace {

using namespace std::chrono;

constexpr int series_days = 14;
constexpr int week_days = 7;
constexpr std::size_t top_app_count = 5;
constexpr std::size_t top_word_count = 8;
constexpr std::uint64_t top_word_minimum = 3;

struct LocalTime {
  int day;  // days since 1970-01-01, local
  int hour;
  int weekday;  // Monday = 0
};

// Shifts the instant by the zone's offset and then splits it as if it were UTC: 23:30 UTC at two
// hours ahead becomes 01:30 on the next day. floor rounds towards the past, so the hour stays
// within 0 to 23 even before 1970. ISO weekdays run from 1 to 7, hence the subtraction.
LocalTime local_time(sys_seconds instant, const LocalZone& zone) {
  const auto local = instant + zone.utc_offset(instant);
  const auto day = floor<days>(local);
  return {static_cast<int>(day.time_since_epoch().count()), static_cast<int>(floor<hours>(local - day).count()),
          static_cast<int>(weekday(day).iso_encoding()) - 1};
}

std::string date_text(int local_day) {
  const year_month_day date{sys_days{days{local_day}}};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

}  // namespace

nlohmann::ordered_json to_json(const UsageStats& stats) {
  nlohmann::ordered_json json;
  json["totalDictations"] = stats.total_dictations;
  json["totalWords"] = stats.total_words;
  json["totalSpeakingMs"] = stats.total_speaking_ms;
  json["wordsToday"] = stats.words_today;
  json["dictationsToday"] = stats.dictations_today;
  json["wordsThisWeek"] = stats.words_this_week;
  json["currentStreakDays"] = stats.current_streak_days;
  json["averageWpm"] = stats.average_wpm;
  // Set to an array up front, so that a list with no entries is written as `[]` and not as null.
  json["daily"] = nlohmann::ordered_json::array();
  for (const auto& day : stats.daily) {
    json["daily"].push_back(
        {{"date", day.date}, {"words", day.words}, {"dictations", day.dictations}, {"speakingMs", day.speaking_ms}});
  }
  json["topApps"] = nlohmann::ordered_json::array();
  for (const auto& app : stats.top_apps) {
    json["topApps"].push_back({{"appContext", app.app_context}, {"dictations", app.dictations}, {"words", app.words}});
  }
  json["topWords"] = nlohmann::ordered_json::array();
  for (const auto& word : stats.top_words) json["topWords"].push_back({{"word", word.word}, {"count", word.count}});
  json["activity"] = stats.activity;
  json["firstDictationAt"] = stats.first_dictation_at ? nlohmann::ordered_json(*stats.first_dictation_at) : nullptr;
  json["activeDaysFirstWeek"] = stats.active_days_first_week;
  return json;
}

void UsageStatsBuilder::add(const DictationRow& row) {
  const auto created_at = db::parse_rfc3339(row.created_at);
  // Leaves before anything is counted, so a row with an unreadable timestamp affects neither the
  // totals nor the word table.
  if (!created_at) return;
  const auto when = local_time(created_at->seconds(), zone_);
  // The frequency table reads the raw text when there is one. When it is
  // absent or identical (no cleanup), one pass serves both purposes.
  const bool separate_source = row.raw_text && *row.raw_text != row.text;
  // The word totals come from `text` in both cases; the count for the raw text is discarded.
  const auto words = separate_source ? count_words(row.text) : words_.add_text(row.text);
  if (separate_source) words_.add_text(*row.raw_text);
  // A negative recording length can only come from a bad caller; it counts as none.
  const auto speaking_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(row.duration_ms.value_or(0), 0));

  ++total_dictations_;
  total_words_ += words;
  total_speaking_ms_ = saturating_add(total_speaking_ms_, speaking_ms);

  auto& day = days_[when.day];
  day.words += words;
  ++day.dictations;
  day.speaking_ms = saturating_add(day.speaking_ms, speaking_ms);

  if (row.app_context) {
    auto& app = apps_[std::string(*row.app_context)];
    ++app.dictations;
    app.words += words;
  }
  // Eight slots of three hours per weekday: a dictation at 14:20 on a Monday goes to row 0, slot
  // 4.
  ++activity_[when.weekday][when.hour / 3];
}

const UsageStatsBuilder::DayTotals* UsageStatsBuilder::day(int local_day) const {
  const auto found = days_.find(local_day);
  return found == days_.end() ? nullptr : &found->second;
}

void UsageStatsBuilder::fill_days(UsageStats& stats, int today) const {
  // Runs from 13 days ago to today, oldest first. Days without dictations are still added with
  // their date, so the series has no gaps.
  for (int k = series_days - 1; k >= 0; --k) {
    DayFigures figures{.date = date_text(today - k)};
    if (const auto* totals = day(today - k)) {
      figures.words = totals->words;
      figures.dictations = totals->dictations;
      figures.speaking_ms = totals->speaking_ms;
    }
    stats.daily.push_back(std::move(figures));
  }
  if (const auto* totals = day(today)) {
    stats.words_today = totals->words;
    stats.dictations_today = totals->dictations;
  }
  // The week is the last seven days including today, not a calendar week.
  for (int k = 0; k < week_days; ++k) {
    if (const auto* totals = day(today - k)) stats.words_this_week += totals->words;
  }
  // A streak still counts when today has no dictation yet.
  int cursor = day(today) != nullptr ? today : today - 1;
  // Walks back until a day is missing. With today 100 and dictations on days 99, 98 and 96, it
  // starts at 99 and stops at 97, giving a streak of 2.
  while (day(cursor) != nullptr) {
    ++stats.current_streak_days;
    --cursor;
  }
}

std::vector<AppFigures> UsageStatsBuilder::top_apps() const {
  std::vector<AppFigures> apps;
  apps.reserve(apps_.size());
  for (const auto& [name, totals] : apps_) apps.push_back({name, totals.dictations, totals.words});
  // Applications with equally many dictations are ranked by words; if those are equal too, their
  // order is unspecified.
  const auto before = [](const AppFigures& a, const AppFigures& b) {
    return a.dictations != b.dictations ? a.dictations > b.dictations : a.words > b.words;
  };
  // partial_sort needs its middle iterator within the range, so the limit drops to the number of
  // applications when there are fewer than five.
  const auto kept = std::min(top_app_count, apps.size());
  std::partial_sort(apps.begin(), apps.begin() + static_cast<std::ptrdiff_t>(kept), apps.end(), before);
  apps.resize(kept);
  return apps;
}

UsageStats UsageStatsBuilder::finish(system_clock::time_point now) const {
  UsageStats stats;
  stats.total_dictations = total_dictations_;
  stats.total_words = total_words_;
  stats.total_speaking_ms = total_speaking_ms_;
  // Avoids dividing by zero when no speaking time is recorded. 300 words in 120000 ms give 300 /
  // 2, or 150 words per minute.
  if (total_speaking_ms_ >= 1) {
    stats.average_wpm = static_cast<double>(total_words_) / (static_cast<double>(total_speaking_ms_) / 60000.0);
  }
  fill_days(stats, local_time(floor<seconds>(now), zone_).day);
  stats.top_apps = top_apps();
  stats.top_words = words_.top(top_word_minimum, top_word_count);
  stats.activity = activity_;
  if (!days_.empty()) {
    // Searches for the smallest day instead of relying on the order of the container.
    const int first = std::min_element(days_.begin(), days_.end(), [](const auto& a, const auto& b) {
                        return a.first < b.first;
                      })->first;
    stats.first_dictation_at = date_text(first);
    // Counts days that have dictations, not rows, in the seven days starting with the first: with
    // days 100, 101, 106 and 107 the result is 3.
    stats.active_days_first_week = static_cast<std::uint64_t>(
        std::count_if(days_.begin(), days_.end(), [first](const auto& entry) { return entry.first < first + week_days; }));
  }
  return stats;
}

}  // namespace ulo::stats
