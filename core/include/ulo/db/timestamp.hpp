#pragma once
// History time stamps: RFC 3339 text in UTC, with the fraction of the second
// written only when it is not zero (3, 6 or 9 digits, the shortest exact one).

#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::db {

// An instant with nanosecond precision over the whole RFC 3339 range (years
// 0000-9999). A single 64-bit nanosecond count only reaches 1677-2262, so the
// whole seconds and the fraction are kept apart.
class Timestamp {
 public:
  Timestamp() = default;
  // Implicit on purpose: system_clock::now() and calendar arithmetic convert
  // without ceremony.
  template <typename Duration>
  Timestamp(std::chrono::sys_time<Duration> time)  // NOLINT(google-explicit-constructor)
      : Timestamp(std::chrono::floor<std::chrono::seconds>(time),
                  std::chrono::duration_cast<std::chrono::nanoseconds>(
                      time - std::chrono::floor<std::chrono::seconds>(time))) {}
  // Normalises any fraction into [0, 1 s).
  Timestamp(std::chrono::sys_seconds seconds, std::chrono::nanoseconds fraction);

  std::chrono::sys_seconds seconds() const { return seconds_; }
  std::chrono::nanoseconds fraction() const { return fraction_; }

  friend Timestamp operator+(const Timestamp& time, std::chrono::nanoseconds offset) {
    return Timestamp(time.seconds_, time.fraction_ + offset);
  }
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;

 private:
  std::chrono::sys_seconds seconds_{};
  std::chrono::nanoseconds fraction_{0};
};

// The form stored in the database: "...+00:00".
std::string stored_timestamp(Timestamp time);
// The form sent to the pages: "...Z".
std::string page_timestamp(Timestamp time);
// Accepts any RFC 3339 date-time with any offset and returns it in UTC; nullopt
// when the text is not one.
std::optional<Timestamp> parse_rfc3339(std::string_view text);

}  // namespace ulo::db
