/*
 * Decides from header text alone whether a request may go on; nothing here keeps state. Host and
 * Origin share one address test, the Origin once its scheme is removed.
 */
#include "bridge/request_checks.hpp"

#include <string>

namespace ulo::app {
namespace {

// "<name>:<port>" naming this machine's loopback address and our port.
bool is_own_address(std::string_view authority, std::uint16_t port) {
  // The last colon splits off the port; without a colon, as in "localhost", the address is
  // refused.
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) return false;
  const auto name = authority.substr(0, colon);
  // The port is compared as text, so "localhost:08080" does not match 8080.
  return (name == "127.0.0.1" || name == "localhost") && authority.substr(colon + 1) == std::to_string(port);
}

}  // namespace

bool host_allowed(std::string_view host, std::uint16_t port) { return is_own_address(host, port); }

bool origin_allowed(std::optional<std::string_view> origin, std::uint16_t port) {
  constexpr std::string_view scheme = "http://";
  if (!origin) return true;
  return origin->starts_with(scheme) && is_own_address(origin->substr(scheme.size()), port);
}

bool token_matches(std::string_view given, std::string_view expected) {
  // Every byte is compared whatever the first difference; only the length leaks.
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t index = 0; index < given.size(); ++index) {
    // Differing bits accumulate, so one mismatch keeps the result non-zero.
    difference |= static_cast<unsigned char>(given[index] ^ expected[index]);
  }
  return difference == 0;
}

std::optional<std::string_view> bearer_token(std::string_view authorization) {
  constexpr std::string_view scheme = "Bearer ";
  if (!authorization.starts_with(scheme)) return std::nullopt;
  return authorization.substr(scheme.size());
}

}  // namespace ulo::app
