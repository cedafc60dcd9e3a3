#pragma once
// How long a closed window keeps its page. A loaded page holds its share of
// the web process (its document, its scripts' heap) and the app's copy of what
// it drew; a window closed that long is likely to stay closed, and building
// its page anew when it opens again costs a fraction of a second.

#include <chrono>

namespace ulo::platform {

inline constexpr std::chrono::milliseconds page_release_delay{30'000};

// `page_release_delay`, unless ULO_PAGE_RELEASE_DELAY_MS names another (tests
// that cannot wait half a minute); a value that cannot be read is named in a
// WARN line and the default is kept.
std::chrono::milliseconds page_release_delay_in_force();

}  // namespace ulo::platform
