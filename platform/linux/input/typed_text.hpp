#pragma once
// What the typing fallback may send as keys: text only. Control characters
// would be commands to the target (a Return in a terminal runs what is on
// its line), so they never become keys.

#include <cstddef>
#include <vector>

namespace ulo::platform::x11 {

struct TypeableText {
  std::vector<char32_t> points;
  std::size_t dropped = 0;  // control characters left out or turned into spaces
};

// Line breaks and tabs stay in text areas; a terminal gets a space for each.
// Every other control character is left out.
TypeableText typeable_text(const std::vector<char32_t>& points, bool terminal);

}  // namespace ulo::platform::x11
