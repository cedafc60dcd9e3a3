#pragma once
// The one settings record, its nested records and its JSON codec.
// Key order on the wire is the field order below.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ulo {

enum class RecordMode { hold, toggle };
enum class OverlayPosition { bottom_center, bottom_right, top_center, notch, custom };
enum class Theme { light, dark, system };
enum class CleanupModel { haiku, sonnet };
// Which protocol the language model speaks: the Messages API (provider key or
// the maker's proxy) or OpenAI-compatible Chat Completions at `llmBaseUrl`.
enum class LlmProvider { anthropic, openai };
// Spoken punctuation and layout commands: `automatic` applies them only when
// the language-model correction will not run for the dictation.
enum class SpokenFormatting { automatic, on, off };
// Where speech is recognised: the local model, or a recognition server.
enum class Recognizer { local, server };
// The server's protocol: OpenAI's /audio/transcriptions or whisper.cpp's /inference.
enum class RecognizerKind { openai, whispercpp };

// How long the microphone stays open after a dictation so that the next one
// starts with what was said just before its press; 0 closes it at once.
inline constexpr std::array<std::uint32_t, 4> kKeepMicrophoneOpenChoices{0, 2, 10, 30};

struct CommandRecipe {
  std::string id;
  std::string label;
  std::string prompt;
  bool is_builtin = false;
  bool operator==(const CommandRecipe&) const = default;
};

struct AppProfile {
  std::string bundle_id;
  std::string label;
  std::string prompt_addon;
  bool is_builtin = false;
  bool operator==(const AppProfile&) const = default;
};

struct Snippet {
  std::string id;
  std::string trigger;
  std::string expansion;
  bool operator==(const Snippet&) const = default;
};

struct VoiceSettings {
  std::string shortcut_record = "AltRight";
  RecordMode mode = RecordMode::hold;
  std::string language = "fr-FR";
  std::vector<std::string> custom_vocabulary;
  std::vector<std::string> vocabulary_denylist;
  bool auto_punctuation = true;
  std::uint32_t typing_delay_ms = 5;
  OverlayPosition overlay_position = OverlayPosition::notch;
  Theme theme = Theme::system;
  bool launch_at_startup = false;
  bool show_in_menu_bar = true;
  bool cleanup_enabled = true;
  std::string shortcut_command = "AltLeft";
  bool command_mode_enabled = false;
  std::vector<CommandRecipe> command_recipes;
  std::vector<AppProfile> app_profiles;
  std::vector<Snippet> snippets;
  bool live_transcription = true;
  CleanupModel cleanup_model = CleanupModel::haiku;
  bool local_only = false;
  // A model variant id; empty follows the speed-based recommendation.
  std::string selected_model;
  bool gpu_enabled = true;
  // The microphone: a sound-server source name, or none for the system's default.
  std::optional<std::string> input_device;
  LlmProvider llm_provider = LlmProvider::anthropic;
  // OpenAI-compatible base URL, `/v1` included; for anthropic, empty keeps
  // the deployment's provider host.
  std::string llm_base_url;
  // The model id for the openai provider (anthropic: `cleanupModel` picks it).
  std::string llm_model;
  SpokenFormatting spoken_formatting = SpokenFormatting::automatic;
  // Narrow no-break spaces of French typography, when dictating in French.
  bool french_typography = true;
  Recognizer recognizer = Recognizer::local;
  std::string recognizer_url;
  RecognizerKind recognizer_kind = RecognizerKind::whispercpp;
  std::string recognizer_model;
  // Minutes, one of kKeepMicrophoneOpenChoices.
  std::uint32_t keep_microphone_open_minutes = 0;
  bool operator==(const VoiceSettings&) const = default;
};

std::vector<CommandRecipe> builtin_command_recipes();
std::vector<AppProfile> builtin_app_profiles();
// The built-in default record (with the built-in recipes and profiles).
VoiceSettings default_settings();

nlohmann::ordered_json to_json(const VoiceSettings& settings);
nlohmann::ordered_json to_json(const AppProfile& profile);
nlohmann::ordered_json to_json(const CommandRecipe& recipe);
nlohmann::ordered_json to_json(const Snippet& snippet);

// Decoders: exact keys, unknown keys ignored, missing keys either an error
// ("missing field `key`") or the documented fallback. Duplicate keys are
// refused earlier, by parse_json.
std::expected<VoiceSettings, std::string> settings_from_json(const nlohmann::json& value);
std::expected<Snippet, std::string> snippet_from_json(const nlohmann::json& value);
std::expected<std::vector<Snippet>, std::string> snippets_from_json(const nlohmann::json& value);

}  // namespace ulo
