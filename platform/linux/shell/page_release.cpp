/*
 * Reads the environment afresh on each call and accepts only a whole, non-negative decimal count
 * of milliseconds.
 */
#include "page_release.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "ulo/log.hpp"

namespace ulo::platform {

std::chrono::milliseconds page_release_delay_in_force() {
  constexpr const char* variable = "ULO_PAGE_RELEASE_DELAY_MS";
  const char* value = std::getenv(variable);
  if (value == nullptr) return page_release_delay;
  const std::string_view text(value);
  long long milliseconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  // The number must span the whole text: "500ms" stops at the "m" and is refused, as are "-1" and
  // an overflowing value, while "0" passes.
  if (error != std::errc() || end != text.data() + text.size() || milliseconds < 0) {
    log::warn("ulo_voice::shell", "page release delay not understood; the default is kept",
              {{"variable", variable}, {"value", text}});
    return page_release_delay;
  }
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace ulo::platform
