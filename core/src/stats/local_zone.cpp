/*
 * Gives the UTC offset in force at a given instant, using ICU time zones behind the LocalZone
 * interface. The zone comes either from the host or from a name, and the returned object owns it.
 */
#include "ulo/stats/local_zone.hpp"

#include <string>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace ulo::stats {
namespace {

class IcuZone final : public LocalZone {
 public:
  explicit IcuZone(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {}

  std::chrono::seconds utc_offset(std::chrono::sys_seconds instant) const override {
    // ICU takes milliseconds, and the false argument below marks them as UTC rather than local
    // time.
    const auto milliseconds = static_cast<UDate>(instant.time_since_epoch().count()) * 1000.0;
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(milliseconds, false, raw, daylight, status);
    if (U_FAILURE(status)) return std::chrono::seconds{0};
    // Standard and daylight parts add up: 3600000 plus 3600000 gives 7200 seconds. A failed lookup
    // above counts as UTC.
    return std::chrono::seconds{(raw + daylight) / 1000};
  }

 private:
  std::unique_ptr<icu::TimeZone> zone_;
};

}  // namespace

std::unique_ptr<LocalZone> machine_zone() {
  // detectHostTimeZone reads the host afresh; createDefault would keep the
  // zone ICU cached at its first use for the life of the process.
  return std::make_unique<IcuZone>(std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone()));
}

std::unique_ptr<LocalZone> named_zone(std::string_view iana_name) {
  const auto id = icu::UnicodeString::fromUTF8(icu::StringPiece(iana_name.data(), static_cast<int32_t>(iana_name.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  // ICU answers an unrecognised name with its unknown zone rather than null, so both cases are
  // turned into nullptr.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return std::make_unique<IcuZone>(std::move(zone));
}

}  // namespace ulo::stats
