#include "bridge/request_checks.hpp"

#include <string>

namespace ulo::app {

bool host_allowed(std::string_view host, std::uint16_t port) {
  const auto suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool origin_allowed(std::optional<std::string_view> origin, std::uint16_t port) {
  if (!origin) return true;
  const auto suffix = ":" + std::to_string(port);
  return *origin == "http://127.0.0.1" + suffix || *origin == "http://localhost" + suffix;
}

bool token_matches(std::string_view given, std::string_view expected) {
  // Every byte is compared whatever the first difference; only the length leaks.
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t index = 0; index < given.size(); ++index) {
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
