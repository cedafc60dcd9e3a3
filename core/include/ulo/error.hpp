#pragma once
// The application error: a tagged value with one text detail. Every fallible
// operation of the back end returns std::expected<T, AppError>; commands turn it
// into {"code","message"} once, at the boundary. A refusal the pages word
// themselves adds its stable "reason" code and the "args" their text names.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ulo/refusal.hpp"

namespace ulo {

enum class ErrorKind {
  audio_device,
  transcription,
  keyboard,
  shortcut,
  window,
  settings,
  auth,
  keyring,
  io,
  json,
  network,
  not_found,
  invalid_input,
  internal,
};

class AppError {
 public:
  AppError(ErrorKind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  // The detail stays the back end's own wording, for logs and the command line.
  AppError(Refusal refusal, std::string detail, RefusalArgs args = {});

  ErrorKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::optional<Refusal> refusal() const { return refusal_; }
  const RefusalArgs& args() const { return args_; }
  // The wire code of the kind ("audio", "shortcut", ...).
  std::string_view code() const;
  // The display text: the kind's prefix followed by the detail.
  std::string message() const;
  // {"code": ..., "message": ...}, then "reason" and "args" for a refusal.
  nlohmann::ordered_json to_json() const;

  bool operator==(const AppError&) const = default;

 private:
  ErrorKind kind_;
  std::string detail_;
  std::optional<Refusal> refusal_;
  RefusalArgs args_;
};

template <typename T>
using Result = std::expected<T, AppError>;

inline std::unexpected<AppError> fail(ErrorKind kind, std::string detail) {
  return std::unexpected(AppError(kind, std::move(detail)));
}

inline std::unexpected<AppError> fail(Refusal refusal, std::string detail, RefusalArgs args = {}) {
  return std::unexpected(AppError(refusal, std::move(detail), std::move(args)));
}

}  // namespace ulo
