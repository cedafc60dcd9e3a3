#pragma once
// The platform's log targets, one per concern: SPDLOG_LEVEL picks levels by
// them (e.g. SPDLOG_LEVEL=ulo_voice::typing=debug), and one name here keeps
// the sources that share a target on the same spelling.

#include <string_view>

namespace ulo::platform::log_targets {

inline constexpr std::string_view audio = "ulo_voice::audio";
inline constexpr std::string_view clipboard = "ulo_voice::clipboard";
inline constexpr std::string_view desktop = "ulo_voice::desktop";
inline constexpr std::string_view input = "ulo_voice::input";
inline constexpr std::string_view login_item = "ulo_voice::login_item";
inline constexpr std::string_view remote_desktop = "ulo_voice::remote_desktop";
inline constexpr std::string_view shell = "ulo_voice::shell";
inline constexpr std::string_view shortcuts = "ulo_voice::shortcuts";
inline constexpr std::string_view tray = "ulo_voice::tray";
inline constexpr std::string_view typing = "ulo_voice::typing";
inline constexpr std::string_view wayland = "ulo_voice::wayland";

}  // namespace ulo::platform::log_targets
