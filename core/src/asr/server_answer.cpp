/*
 * Turns a recognition server's HTTP answer into the transcript or a one-line error message. The
 * status decides first: outside 200 to 299 the body only supplies a reason, otherwise it must be
 * JSON with a string "text". Both paths share the same HTML and JSON error readers, and the
 * server's own wording passes through excerpt before it is quoted.
 */
#include "ulo/asr/server_answer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "ulo/asr/transcript_text.hpp"
#include "ulo/http_reason.hpp"
#include "ulo/json_text.hpp"

namespace ulo::asr {
namespace {

constexpr std::size_t kQuotedBytes = 200;

// The start of `text`, cut at a character boundary, on one line.
std::string excerpt(std::string_view text) {
  text = trim_whitespace(text);
  // The limit counts bytes. If the byte at offset 200 is the second one of "é", the cut moves back
  // to 199 and the character is dropped whole.
  std::size_t end = std::min(text.size(), kQuotedBytes);
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  std::string out(text.substr(0, end));
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  if (!is_valid_utf8(out)) return "(unreadable body)";
  return end < text.size() ? out + "…" : out;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  // Works byte for byte, so the length is kept and offsets found in the lowered copy also fit the
  // original body.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "<title>Bad Gateway</title>" of an HTML page, if it is one.
std::optional<std::string> html_title(std::string_view body) {
  const auto lowered = lower_ascii(body);
  if (lowered.find("<html") == std::string::npos && lowered.find("<!doctype html") == std::string::npos) {
    return std::nullopt;
  }
  const auto open = lowered.find("<title>");
  // Without an opening tag, npos carries over to `close`, so one test covers both missing tags.
  const auto close = open == std::string::npos ? open : lowered.find("</title>", open);
  if (close == std::string::npos) return "HTML page";
  return fmt::format("HTML page «{}»", excerpt(body.substr(open + 7, close - open - 7)));
}

// whisper.cpp answers {"error": "…"}, OpenAI {"error": {"message": "…"}}.
std::optional<std::string> json_error(const nlohmann::json& answer) {
  if (!answer.is_object() || !answer.contains("error")) return std::nullopt;
  const auto& error = answer["error"];
  if (error.is_string()) return excerpt(error.get<std::string>());
  if (error.is_object() && error.contains("message") && error["message"].is_string()) {
    return excerpt(error["message"].get<std::string>());
  }
  // Other shapes are quoted as JSON text: {"error": {"code": 5}} gives {"code":5}.
  return excerpt(error.dump());
}

std::string status_text(long status) {
  const auto reason = http_reason_phrase(status);
  return reason.empty() ? fmt::format("HTTP {}", status) : fmt::format("HTTP {} {}", status, reason);
}

std::string refusal(const ServerAnswer& answer) {
  const auto status = status_text(answer.status);
  // HTML is tried first, since such a page does not parse as JSON and would otherwise be quoted as
  // raw markup.
  if (auto title = html_title(answer.body)) return fmt::format("{}: {}", status, *title);
  if (const auto parsed = parse_json(answer.body)) {
    if (auto message = json_error(*parsed)) return fmt::format("{}: {}", status, *message);
  }
  const auto body = excerpt(answer.body);
  return body.empty() ? status : fmt::format("{}: {}", status, body);
}

}  // namespace

std::expected<std::string, std::string> recognised_text(const ServerAnswer& answer) {
  if (answer.status < 200 || answer.status > 299) return std::unexpected(refusal(answer));
  const auto parsed = parse_json(answer.body);
  if (!parsed) {
    if (auto title = html_title(answer.body)) return std::unexpected(fmt::format("answer is an {}", *title));
    return std::unexpected(fmt::format("answer is not JSON: {}", excerpt(answer.body)));
  }
  // "text" wins when an answer also holds "error", and an empty string counts as a result.
  if (parsed->is_object() && parsed->contains("text") && (*parsed)["text"].is_string()) {
    return std::string(trim_whitespace((*parsed)["text"].get<std::string>()));
  }
  if (auto message = json_error(*parsed)) return std::unexpected(fmt::format("server error: {}", *message));
  return std::unexpected(fmt::format("answer without text: {}", excerpt(answer.body)));
}

}  // namespace ulo::asr
