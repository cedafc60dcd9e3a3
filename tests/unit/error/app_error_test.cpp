#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ulo/error.hpp"

namespace ulo {
namespace {

TEST(AppError, EveryKindHasItsCodeAndPrefix) {
  const std::vector<std::tuple<ErrorKind, std::string, std::string>> kinds{
      {ErrorKind::audio_device, "audio", "audio device error: "},
      {ErrorKind::transcription, "transcription", "transcription error: "},
      {ErrorKind::keyboard, "keyboard", "keyboard simulation error: "},
      {ErrorKind::shortcut, "shortcut", "global shortcut error: "},
      {ErrorKind::window, "window", "window error: "},
      {ErrorKind::settings, "settings", "settings error: "},
      {ErrorKind::auth, "auth", "auth error: "},
      {ErrorKind::keyring, "keyring", "keyring error: "},
      {ErrorKind::io, "io", "io error: "},
      {ErrorKind::json, "json", "json error: "},
      {ErrorKind::network, "network", "network error: "},
      {ErrorKind::not_found, "not_found", "not found: "},
      {ErrorKind::invalid_input, "invalid_input", "invalid input: "},
      {ErrorKind::internal, "internal", "internal error: "},
  };
  for (const auto& [kind, code, prefix] : kinds) {
    const AppError error(kind, "detail");
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.message(), prefix + "detail");
    EXPECT_EQ(error.to_json().dump(), R"({"code":")" + code + R"(","message":")" + prefix + R"(detail"})");
  }
}

}  // namespace
}  // namespace ulo
