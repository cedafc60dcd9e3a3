/*
 * Converts a login session to JSON and back. session_from_text parses the text and passes it to
 * session_from_json, which checks the fields one after another and stops at the first that is
 * missing or has the wrong type. The field errors name the key and leave out the value, which may
 * be a token. Writer and reader must agree on the key names.
 */
#include "ulo/auth/stored_session.hpp"

#include <limits>

#include "ulo/json_text.hpp"

namespace ulo::auth {
namespace {

// The pointer refers into `object`, so it is good only while that object lives unchanged.
std::expected<const nlohmann::json*, std::string> field(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::unexpected("missing field `" + std::string(key) + "`");
  return &*found;
}

std::expected<std::string, std::string> text_field(const nlohmann::json& object, std::string_view key) {
  auto value = field(object, key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) return std::unexpected("invalid type for `" + std::string(key) + "`: expected a string");
  return (*value)->get<std::string>();
}

std::expected<std::int64_t, std::string> integer_field(const nlohmann::json& object, std::string_view key) {
  auto value = field(object, key);
  if (!value) return std::unexpected(value.error());
  const auto& number = **value;
  // The library counts unsigned numbers as integers too, so those above the signed maximum are
  // sorted out before the conversion: 9223372036854775808 would turn negative. A number with a
  // fraction part, even 1.0, is refused.
  const bool fits = number.is_number_integer() &&
                    (!number.is_number_unsigned() ||
                     number.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!fits) return std::unexpected("invalid type for `" + std::string(key) + "`: expected a 64-bit integer");
  return number.get<std::int64_t>();
}

}  // namespace

nlohmann::ordered_json to_json(const StoredSession& session) {
  // The ordered type keeps the keys in the order of insertion.
  nlohmann::ordered_json json;
  json["accessToken"] = session.access_token;
  json["refreshToken"] = session.refresh_token;
  json["expiresAt"] = session.expires_at;
  json["userId"] = session.user_id;
  return json;
}

std::expected<StoredSession, std::string> session_from_json(const nlohmann::json& value) {
  // Without this test an array or a number would be reported as a missing field.
  if (!value.is_object()) return std::unexpected("invalid type: expected a session object");
  auto access = text_field(value, "accessToken");
  if (!access) return std::unexpected(access.error());
  auto refresh = text_field(value, "refreshToken");
  if (!refresh) return std::unexpected(refresh.error());
  auto expires = integer_field(value, "expiresAt");
  if (!expires) return std::unexpected(expires.error());
  auto user = text_field(value, "userId");
  if (!user) return std::unexpected(user.error());
  return StoredSession{std::move(*access), std::move(*refresh), *expires, std::move(*user)};
}

std::expected<StoredSession, std::string> session_from_text(std::string_view text) {
  // The parser's message quotes the text it read, and that text holds tokens.
  auto parsed = parse_json(text);
  if (!parsed) return std::unexpected(std::string("the stored session is not valid JSON"));
  return session_from_json(*parsed);
}

}  // namespace ulo::auth
