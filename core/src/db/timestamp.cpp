/*
 * Converts between Timestamp, a whole UTC second plus a nanosecond fraction, and RFC 3339 text.
 * Formatting goes through format_utc, and the two public forms differ only in how they write the
 * UTC offset. Parsing moves a Reader from left to right through the fields, checks their ranges at
 * the end, and shifts the result to UTC.
 */
#include "ulo/db/timestamp.hpp"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace ulo::db {
namespace {

using namespace std::chrono;

// Writes the shortest of 0, 3, 6 or 9 digits that loses nothing: 120,000,000 ns gives ".120",
// 120,000 ns gives ".000120" and 1,500 ns gives ".000001500".
std::string fraction_text(nanoseconds fraction) {
  const auto count = fraction.count();
  if (count == 0) return {};
  if (count % 1'000'000 == 0) return fmt::format(".{:03}", count / 1'000'000);
  if (count % 1'000 == 0) return fmt::format(".{:06}", count / 1'000);
  return fmt::format(".{:09}", count);
}

std::string format_utc(Timestamp time, std::string_view offset) {
  // floor rounds down before 1970 too, so the time of day is never negative: -1 s falls on
  // 1969-12-31 at 23:59:59.
  const auto day = floor<days>(time.seconds());
  const year_month_day date(day);
  const hh_mm_ss clock(time.seconds() - day);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                     clock.minutes().count(), clock.seconds().count(), fraction_text(time.fraction()), offset);
}

// A cursor over the text that reads fixed-width decimal fields and literals.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<int> digits(std::size_t width) {
    // position_ never passes the end of the text, so this subtraction cannot wrap.
    if (text_.size() - position_ < width) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = text_[position_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    // The cursor moves only after the whole field has been read, so a failed read consumes
    // nothing.
    position_ += width;
    return value;
  }
  bool literal(char expected) { return accept([expected](char c) { return c == expected; }); }
  bool one_of(std::string_view choices) {
    return accept([choices](char c) { return choices.find(c) != std::string_view::npos; });
  }
  bool is_digit_next() const { return !done() && text_[position_] >= '0' && text_[position_] <= '9'; }
  bool done() const { return position_ == text_.size(); }

 private:
  // A character that does not match stays unread, which lets callers try alternatives, such as '+'
  // and then '-'.
  template <typename Predicate>
  bool accept(Predicate predicate) {
    if (done() || !predicate(text_[position_])) return false;
    ++position_;
    return true;
  }
  std::string_view text_;
  std::size_t position_ = 0;
};

// Fraction digits beyond nanoseconds are accepted and dropped.
std::optional<nanoseconds> read_fraction(Reader& reader) {
  if (!reader.literal('.')) return nanoseconds{0};
  // A '.' must be followed by at least one digit.
  if (!reader.is_digit_next()) return std::nullopt;
  std::int64_t value = 0;
  int width = 0;
  while (reader.is_digit_next()) {
    const int digit = *reader.digits(1);
    if (width < 9) {
      value = value * 10 + digit;
      ++width;
    }
  }
  // Scales a short fraction to nanoseconds: ".5" gives value 5 and width 1, and eight
  // multiplications make it 500,000,000.
  for (; width < 9; ++width) value *= 10;
  return nanoseconds{value};
}

// The offset east of UTC, in minutes.
std::optional<int> read_offset(Reader& reader) {
  if (reader.one_of("Zz")) return 0;
  const bool east = reader.literal('+');
  if (!east && !reader.literal('-')) return std::nullopt;
  const auto hours = reader.digits(2);
  if (!hours || !reader.literal(':')) return std::nullopt;
  const auto minutes = reader.digits(2);
  if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int total = *hours * 60 + *minutes;
  // "-05:30" gives 330 minutes and returns -330.
  return east ? total : -total;
}

}  // namespace

Timestamp::Timestamp(sys_seconds seconds, nanoseconds fraction) {
  // Keeps the fraction between 0 and just under one second by moving whole seconds over: 10 s with
  // -1 ns becomes 9 s with 999,999,999 ns.
  const auto carried = floor<std::chrono::seconds>(fraction);
  seconds_ = seconds + carried;
  fraction_ = fraction - carried;
}

// History queries sort this text. A 'Z' sorts after '.', so using it here would put a whole second
// after its own fractions.
std::string stored_timestamp(Timestamp time) { return format_utc(time, "+00:00"); }

std::string page_timestamp(Timestamp time) { return format_utc(time, "Z"); }

std::optional<Timestamp> parse_rfc3339(std::string_view text) {
  Reader reader(text);
  const auto y = reader.digits(4);
  if (!y || !reader.literal('-')) return std::nullopt;
  const auto mo = reader.digits(2);
  if (!mo || !reader.literal('-')) return std::nullopt;
  const auto d = reader.digits(2);
  if (!d || !reader.one_of("Tt")) return std::nullopt;
  const auto h = reader.digits(2);
  if (!h || !reader.literal(':')) return std::nullopt;
  const auto mi = reader.digits(2);
  if (!mi || !reader.literal(':')) return std::nullopt;
  const auto s = reader.digits(2);
  if (!s) return std::nullopt;
  const auto fraction = read_fraction(reader);
  if (!fraction) return std::nullopt;
  const auto offset = read_offset(reader);
  if (!offset || !reader.done()) return std::nullopt;

  // The fields have only been read as digits so far; date.ok() below rejects dates such as
  // February 30.
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // A leap second (:60) is accepted and read as the first instant of the next minute.
  if (!date.ok() || *h > 23 || *mi > 59 || *s > 60) return std::nullopt;
  // The offset is east of UTC, so it is subtracted: 12:00 at +02:00 becomes 10:00 UTC.
  const sys_seconds utc_seconds = sys_days(date) + hours{*h} + minutes{*mi} + seconds{*s} - minutes{*offset};
  return Timestamp{utc_seconds, *fraction};
}

}  // namespace ulo::db
