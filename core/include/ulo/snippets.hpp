#pragma once
// Snippet expansion: spoken triggers replaced by their stored text, with the
// placeholders {{date}}, {{time}} and {{focusedApp}} filled in.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::snippets {

struct LocalTime {
  int year = 1970;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;
  unsigned hour = 0;
  unsigned minute = 0;
};

// Injected so tests and tools can fix "now".
using Clock = std::function<LocalTime()>;

// The machine's local time zone.
LocalTime system_local_time();

// "5 March 2026"
std::string format_date(const LocalTime& time);
// "09:05"
std::string format_time(const LocalTime& time);

// Never fails. Ill-formed UTF-8 in the text or the snippets comes out as U+FFFD.
std::string expand(std::string_view text, const std::vector<Snippet>& snippets,
                   std::optional<std::string_view> focused_app, const Clock& clock = system_local_time);

}  // namespace ulo::snippets
