/*
 * Turns an AppError into the code, message and JSON that describe it. The kind selects a fixed
 * code and message prefix through text_of, and the detail supplies the rest of the message. An
 * error built from a Refusal takes its kind from refusal_info and also reports a reason and any
 * arguments.
 */
#include "ulo/error.hpp"

#include <nlohmann/json.hpp>

namespace ulo {
namespace {

// Both views point at string literals, so the one returned by AppError::code stays valid after the
// error is gone.
struct KindText {
  std::string_view code;
  std::string_view prefix;
};

KindText text_of(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::audio_device: return {"audio", "audio device error: "};
    case ErrorKind::transcription: return {"transcription", "transcription error: "};
    case ErrorKind::keyboard: return {"keyboard", "keyboard simulation error: "};
    case ErrorKind::shortcut: return {"shortcut", "global shortcut error: "};
    case ErrorKind::window: return {"window", "window error: "};
    case ErrorKind::settings: return {"settings", "settings error: "};
    case ErrorKind::auth: return {"auth", "auth error: "};
    case ErrorKind::keyring: return {"keyring", "keyring error: "};
    case ErrorKind::io: return {"io", "io error: "};
    case ErrorKind::json: return {"json", "json error: "};
    case ErrorKind::network: return {"network", "network error: "};
    case ErrorKind::not_found: return {"not_found", "not found: "};
    case ErrorKind::invalid_input: return {"invalid_input", "invalid input: "};
    case ErrorKind::internal: return {"internal", "internal error: "};
  }
  // Gives a kind outside the cases above the same text as internal.
  return {"internal", "internal error: "};
}

}  // namespace

AppError::AppError(Refusal refusal, std::string detail, RefusalArgs args)
    : kind_(refusal_info(refusal).kind), detail_(std::move(detail)), refusal_(refusal), args_(std::move(args)) {}

std::string_view AppError::code() const { return text_of(kind_).code; }

// An io error with the detail "disk full" reads "io error: disk full".
std::string AppError::message() const { return std::string(text_of(kind_).prefix) + detail_; }

nlohmann::ordered_json AppError::to_json() const {
  nlohmann::ordered_json json{{"code", std::string(code())}, {"message", message()}};
  if (!refusal_) return json;
  json["reason"] = std::string(refusal_info(*refusal_).code);
  // The args key is left out when there is nothing to put in it, so readers must not count on it.
  if (args_.empty()) return json;
  // `named` refers into `json`. Adding another key to `json` while it is in use could move the
  // storage and leave the reference dangling.
  auto& named = json["args"] = nlohmann::ordered_json::object();
  for (const auto& [name, value] : args_) named[name] = value;
  return json;
}

}  // namespace ulo
