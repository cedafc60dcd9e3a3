/*
 * Checks that a StoredSession survives the trip through to_json and session_from_text, and that
 * the parser refuses anything incomplete, mistyped or malformed. Errors come back as text, which
 * must not contain the tokens being parsed.
 */
#include "ulo/auth/stored_session.hpp"

#include <gtest/gtest.h>

namespace ulo::auth {
namespace {

TEST(StoredSession, RoundTripsAsCompactJsonInKeyOrder) {
  // The expiry is a signed 64-bit integer: the values include a negative one, one beyond 32 bits
  // and the largest possible.
  for (const std::int64_t expires : {std::int64_t{1717171717}, std::int64_t{-5}, std::int64_t{1} << 40,
                                     std::numeric_limits<std::int64_t>::max()}) {
    const StoredSession session{"jeton-accès", "jeton-renouvellement", expires, "utilisateur-42"};
    const std::string text = to_json(session).dump();
    EXPECT_TRUE(text.starts_with(R"({"accessToken":"jeton-accès","refreshToken":"jeton-renouvellement","expiresAt":)"))
        << text;
    EXPECT_EQ(session_from_text(text), session);
  }
}

TEST(StoredSession, RejectsIncompleteOrMistypedSessions) {
  // Among these, 9223372036854775808 is one more than a signed 64-bit integer can hold, and the
  // repeated accessToken must be refused rather than letting one value win.
  const std::vector<std::string> texts = {
      R"({"accessToken":"a","refreshToken":"r","expiresAt":1})",
      R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","userId":"u"})",
      R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5,"userId":"u"})",
      R"({"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775808,"userId":"u"})",
      R"({"accessToken":1,"refreshToken":"r","expiresAt":1,"userId":"u"})",
      R"({"accessToken":"a","accessToken":"b","refreshToken":"r","expiresAt":1,"userId":"u"})",
      R"(["a","r",1,"u"])",
      "pas du json",
  };
  for (const auto& text : texts) EXPECT_FALSE(session_from_text(text).has_value()) << text;
}

TEST(StoredSession, ACorruptedTextIsNeverEchoedInTheError) {
  const std::string secret = "secret-refresh-token";
  // The first text breaks off after the secret; the second has a raw control character inside the
  // string, which JSON forbids.
  for (const std::string& text : {R"({"accessToken":"a","refreshToken":")" + secret + R"(","expiresAt":1,)",
                                  R"({"accessToken":")" + secret + "\x01\"}"}) {
    const auto session = session_from_text(text);
    ASSERT_FALSE(session.has_value()) << text;
    EXPECT_EQ(session.error().find(secret), std::string::npos) << session.error();
  }
}

}  // namespace
}  // namespace ulo::auth
