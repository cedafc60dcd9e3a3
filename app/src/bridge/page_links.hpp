#pragma once
// Links to the pages on the page bridge, for a browser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::app {

// The page of the window `label` ("settings", "onboarding", "tray-panel",
// "overlay") on the bridge at `port`, without the access token; nothing for
// another label.
std::optional<std::string> page_address(std::uint16_t port, std::string_view label);

// The address with the access token in its fragment, which a browser never
// sends to a server.
std::string with_token(const std::string& address, std::string_view token);

// The window labels, comma-separated, for messages.
std::string page_labels();

}  // namespace ulo::app
