#pragma once
// History time stamps: RFC 3339 text in UTC, with the fraction of the second
// written only when it is not zero (3, 6 or 9 digits, the shortest exact one).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::db {

using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

// The form stored in the database: "...+00:00".
std::string stored_timestamp(Timestamp time);
// The form sent to the pages: "...Z".
std::string page_timestamp(Timestamp time);
// Accepts any RFC 3339 date-time with any offset and returns it in UTC; nullopt
// when the text is not one (or lies outside the nanosecond clock's range).
std::optional<Timestamp> parse_rfc3339(std::string_view text);

}  // namespace ulo::db
