// The bridge's gate: only its own loopback address passes the Host and Origin
// checks, the token comparison is equality, and the bearer token is exactly
// what follows the scheme.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/request_checks.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto port = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto own = [&](std::string_view prefix, std::string_view value) {
    const auto suffix = ":" + std::to_string(port);
    return value == std::string(prefix) + "127.0.0.1" + suffix || value == std::string(prefix) + "localhost" + suffix;
  };
  require(ulo::app::host_allowed(text, port) == own("", text), "host check");
  require(ulo::app::origin_allowed(text, port) == own("http://", text), "origin check");
  require(ulo::app::origin_allowed(std::nullopt, port), "no origin");

  const auto half = text.size() / 2;
  const auto given = text.substr(0, half);
  const auto expected = text.substr(half);
  require(ulo::app::token_matches(given, expected) == (given == expected), "token comparison");
  require(ulo::app::token_matches(text, text), "token equals itself");

  if (const auto token = ulo::app::bearer_token(text)) {
    require("Bearer " + std::string(*token) == text, "bearer token");
  } else {
    require(!text.starts_with("Bearer "), "bearer scheme");
  }
  return 0;
}
