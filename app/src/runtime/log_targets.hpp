#pragma once
// The application's log targets, one per concern: SPDLOG_LEVEL picks levels
// by them (e.g. SPDLOG_LEVEL=ulo_voice::dictation=debug), and one name here
// keeps the sources that share a target on the same spelling.

#include <string_view>

namespace ulo::app::log_targets {

inline constexpr std::string_view audio = "ulo_voice::audio";
inline constexpr std::string_view audio_stream = "ulo_voice::services::audio_stream";
inline constexpr std::string_view bridge = "ulo_voice::bridge";
inline constexpr std::string_view cleanup = "ulo_voice::cleanup";
inline constexpr std::string_view command = "ulo_voice::command";
inline constexpr std::string_view dictation = "ulo_voice::dictation";
inline constexpr std::string_view focused_app = "ulo_voice::focused_app";
inline constexpr std::string_view hotkeys = "ulo_voice::hotkeys";
inline constexpr std::string_view model_files = "ulo_voice::model_files";
inline constexpr std::string_view model_speed = "ulo_voice::model_speed";
inline constexpr std::string_view overlay = "ulo_voice::overlay";
inline constexpr std::string_view pages = "ulo_voice::pages";
inline constexpr std::string_view permissions = "ulo_voice::permissions";
inline constexpr std::string_view recognition_server = "ulo_voice::recognition_server";
inline constexpr std::string_view settings = "ulo_voice::settings";
inline constexpr std::string_view shortcuts = "ulo_voice::shortcuts";
inline constexpr std::string_view startup = "ulo_voice::startup";
inline constexpr std::string_view warm_microphone = "ulo_voice::services::warm_microphone";

}  // namespace ulo::app::log_targets
