/*
 * Checks the conversion between Timestamp and RFC 3339 text in both directions, and the form of
 * random UUIDs. stored_timestamp writes UTC as +00:00, page_timestamp writes the same time with Z,
 * and parse_rfc3339 accepts any offset and returns nothing for text that breaks the format.
 * Parsing a stored text must give back the exact time, down to the nanosecond.
 */
#include "ulo/db/timestamp.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ulo/uuid.hpp"

namespace ulo::db {
namespace {

using namespace std::chrono;

const Timestamp whole_second = sys_days{2024y / March / 5} + 14h + 7min + 9s;

TEST(TimestampFormat, WritesTheShortestExactFraction) {
  struct Case {
    nanoseconds fraction;
    std::string stored;
  };
  // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing: 120 ms is written .120,
  // and 1 us needs six digits.
  const std::vector<Case> cases = {
      {0ns, "2024-03-05T14:07:09+00:00"},
      {120ms, "2024-03-05T14:07:09.120+00:00"},
      {1us, "2024-03-05T14:07:09.000001+00:00"},
      {123456us, "2024-03-05T14:07:09.123456+00:00"},
      {5ns, "2024-03-05T14:07:09.000000005+00:00"},
      {999999999ns, "2024-03-05T14:07:09.999999999+00:00"},
  };
  for (const auto& c : cases) {
    const Timestamp time = whole_second + c.fraction;
    EXPECT_EQ(stored_timestamp(time), c.stored);
    std::string page = c.stored;
    // The last six characters are the +00:00 offset, so swapping them for Z turns the stored form
    // into the page form.
    page.replace(page.size() - 6, 6, "Z");
    EXPECT_EQ(page_timestamp(time), page);
    EXPECT_EQ(parse_rfc3339(c.stored), time) << c.stored;
  }
}

TEST(TimestampParse, ConvertsAnyOffsetToUtc) {
  struct Case {
    std::string text;
    std::optional<Timestamp> expected;
  };
  // The offset is subtracted to reach UTC: 09:37:09 at -04:30 is 14:07:09, and 00:07:09 at +10:00
  // falls on the day before. Digits after the ninth are accepted but do not count. An offset is
  // required and needs its colon, hour 24 is refused, and February 29 is valid only in a leap
  // year.
  const std::vector<Case> cases = {
      {"2024-03-05T14:07:09Z", whole_second},
      {"2024-03-05t14:07:09z", whole_second},
      {"2024-03-05T16:07:09+02:00", whole_second},
      {"2024-03-05T09:37:09-04:30", whole_second},
      {"2024-03-06T00:07:09+10:00", whole_second},
      {"2024-03-05T14:07:09.5Z", whole_second + 500ms},
      {"2024-03-05T14:07:09.1234567891Z", whole_second + 123456789ns},
      {"2024-02-29T00:00:00Z", sys_days{2024y / February / 29}},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-03-05 14:07:09Z", std::nullopt},
      {"2024-03-05T14:07:09", std::nullopt},
      {"2024-03-05T14:07:09+0200", std::nullopt},
      {"2024-03-05T24:00:00Z", std::nullopt},
      {"2024-03-05T14:07:09.Z", std::nullopt},
      {"2024-3-05T14:07:09Z", std::nullopt},
      {"2024-03-05T14:07:09Z ", std::nullopt},
      {"", std::nullopt},
      {"hier", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_rfc3339(c.text), c.expected) << c.text;
}

// Stamps far outside 1677-2262 (the reach of a 64-bit nanosecond count) read
// back exactly and write out again in the same form.
TEST(TimestampParse, ReadsTheWholeRangeOfYears) {
  struct Case {
    std::string text;
    sys_days day;
    nanoseconds time_of_day;
    std::string stored;
  };
  // Two rows sit one nanosecond outside the 64-bit range: 1677-09-21 ending in 191 is just before
  // its start, and 2262-04-11 ending in 808 just after its end. Others let the offset cross a
  // year: midnight on 0001-01-01 at +01:00 is 23:00 on the last day of year 0.
  const std::vector<Case> cases = {
      {"0000-01-01T00:00:00Z", sys_days{year{0} / January / 1}, 0ns, "0000-01-01T00:00:00+00:00"},
      {"0000-01-01T00:30:00+00:30", sys_days{year{0} / January / 1}, 0ns, "0000-01-01T00:00:00+00:00"},
      {"0001-01-01T00:00:00.5+01:00", sys_days{year{0} / December / 31}, 23h + 500ms,
       "0000-12-31T23:00:00.500+00:00"},
      {"1677-09-21T00:12:43.145224191Z", sys_days{1677y / September / 21}, 12min + 43s + 145224191ns,
       "1677-09-21T00:12:43.145224191+00:00"},
      {"1677-01-01T12:00:00.123Z", sys_days{1677y / January / 1}, 12h + 123ms, "1677-01-01T12:00:00.123+00:00"},
      {"1969-12-31T23:59:59.999999Z", sys_days{1969y / December / 31}, 23h + 59min + 59s + 999999us,
       "1969-12-31T23:59:59.999999+00:00"},
      {"2262-04-11T23:47:16.854775808Z", sys_days{2262y / April / 11}, 23h + 47min + 16s + 854775808ns,
       "2262-04-11T23:47:16.854775808+00:00"},
      {"2262-12-31T23:59:59.000001-02:00", sys_days{2263y / January / 1}, 1h + 59min + 59s + 1us,
       "2263-01-01T01:59:59.000001+00:00"},
      {"9999-12-31T23:59:59.999999999Z", sys_days{9999y / December / 31}, 23h + 59min + 59s + 999999999ns,
       "9999-12-31T23:59:59.999999999+00:00"},
      {"9999-12-31T23:59:59+14:00", sys_days{9999y / December / 31}, 9h + 59min + 59s,
       "9999-12-31T09:59:59+00:00"},
  };
  for (const auto& c : cases) {
    // Day and time of day are kept apart in the table and joined only as a Timestamp, so the
    // expected value never passes through a single 64-bit nanosecond count.
    const Timestamp expected = Timestamp(c.day) + c.time_of_day;
    const auto parsed = parse_rfc3339(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, expected) << c.text;
    EXPECT_EQ(stored_timestamp(*parsed), c.stored) << c.text;
    EXPECT_EQ(parse_rfc3339(c.stored), parsed) << c.stored;
  }
}

TEST(RandomUuid, IsVersionFourLowerCaseAndFresh) {
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, which is
  // the variant in the UUID standard.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const auto id = random_uuid_v4();
    ASSERT_TRUE(id.has_value()) << id.error();
    EXPECT_TRUE(std::regex_match(*id, form)) << *id;
    seen.insert(*id);
  }
  // A set drops duplicates, so 200 entries mean that no id came twice.
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace ulo::db
