#pragma once
// One HTTP(S) POST of a prepared body, answered whole (libcurl). Connections,
// DNS answers and TLS sessions are shared between posts, from any thread, so
// a dictation's segments after the first skip the connection set-up.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

namespace ulo::app {

struct FormPost {
  std::string url;
  std::string content_type;
  std::string body;
  std::optional<std::string> bearer;  // "Authorization: Bearer …" when present
  std::chrono::milliseconds connect_timeout{2000};
  std::chrono::milliseconds total_timeout{10'000};
};

struct PostReply {
  long status = 0;
  std::string body;
};

// Any status is a reply; the error describes a post that got none (no
// connection, time-out, broken transfer).
std::expected<PostReply, std::string> post_form(const FormPost& post);

}  // namespace ulo::app
