#pragma once
// Checks every bridge request passes: its Host must be the bridge's own
// address (defence against DNS rebinding), a foreign Origin is refused, and the
// token is compared in constant time.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ulo::app {

bool host_allowed(std::string_view host, std::uint16_t port);
// An absent Origin (a non-browser client) is allowed.
bool origin_allowed(std::optional<std::string_view> origin, std::uint16_t port);
bool token_matches(std::string_view given, std::string_view expected);
// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string_view> bearer_token(std::string_view authorization);

}  // namespace ulo::app
