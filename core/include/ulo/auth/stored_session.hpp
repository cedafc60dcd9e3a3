#pragma once
// The sign-in session the pages obtain from the hosted sign-in service. The
// back end only keeps it in the secret store, as compact JSON.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ulo::auth {

struct StoredSession {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;
  std::string user_id;
  bool operator==(const StoredSession&) const = default;
};

// {"accessToken","refreshToken","expiresAt","userId"}, in that order.
nlohmann::ordered_json to_json(const StoredSession& session);
// All four keys are required, with their exact types.
std::expected<StoredSession, std::string> session_from_json(const nlohmann::json& value);
// Parses the stored text (the secret store's password).
std::expected<StoredSession, std::string> session_from_text(std::string_view text);

}  // namespace ulo::auth
