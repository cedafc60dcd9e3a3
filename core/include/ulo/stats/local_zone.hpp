#pragma once
// The time zone statistics are computed in. The machine's zone serves the
// application; tests name a zone so their dates do not depend on the host.

#include <chrono>
#include <memory>
#include <string_view>

namespace ulo::stats {

class LocalZone {
 public:
  virtual ~LocalZone() = default;
  // The offset of local time from UTC at the given instant (east positive).
  virtual std::chrono::seconds utc_offset(std::chrono::sys_seconds instant) const = 0;
};

// The machine's current zone (TZ, else /etc/localtime), read at the call.
std::unique_ptr<LocalZone> machine_zone();
// An IANA zone such as "Europe/Paris"; nullptr when the name is unknown.
std::unique_ptr<LocalZone> named_zone(std::string_view iana_name);

}  // namespace ulo::stats
