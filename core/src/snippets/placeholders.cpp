/*
 * Reads the local clock and formats the date and time that snippets insert, with English month
 * names whatever the locale.
 */
#include <array>
#include <ctime>

#include <fmt/format.h>

#include "ulo/snippets.hpp"

namespace ulo::snippets {

LocalTime system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  // std::tm counts years from 1900 and months from zero.
  return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
          static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min)};
}

std::string format_date(const LocalTime& time) {
  static constexpr std::array<std::string_view, 12> months{"January", "February", "March",     "April",
                                                           "May",     "June",     "July",      "August",
                                                           "September", "October", "November", "December"};
  // A month outside 1 to 12 yields an empty name instead of an out-of-range index. Day 5, month 3,
  // year 2024 gives `5 March 2024`.
  const std::string_view month = time.month >= 1 && time.month <= 12 ? months[time.month - 1] : "";
  return fmt::format("{} {} {:04}", time.day, month, time.year);
}

std::string format_time(const LocalTime& time) { return fmt::format("{:02}:{:02}", time.hour, time.minute); }

}  // namespace ulo::snippets
