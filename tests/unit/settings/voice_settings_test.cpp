#include <gtest/gtest.h>

#include "ulo/json_text.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo {
namespace {

using nlohmann::json;

json stored(const VoiceSettings& settings) { return json::parse(to_json(settings).dump()); }

TEST(VoiceSettingsCodec, DefaultsRoundTripWithKeysInFieldOrder) {
  const auto defaults = default_settings();
  const auto encoded = to_json(defaults);
  std::vector<std::string> keys;
  for (const auto& item : encoded.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "shortcutRecord", "mode", "language", "customVocabulary", "vocabularyDenylist",
                      "autoPunctuation", "typingDelayMs", "overlayPosition", "theme", "launchAtStartup",
                      "showInMenuBar", "cleanupEnabled", "shortcutCommand", "commandModeEnabled",
                      "commandRecipes", "appProfiles", "snippets", "liveTranscription", "cleanupModel",
                      "localOnly", "selectedModel", "gpuEnabled", "inputDevice", "llmProvider",
                      "llmBaseUrl", "llmModel", "spokenFormatting", "frenchTypography", "recognizer",
                      "recognizerUrl", "recognizerKind", "recognizerModel", "keepMicrophoneOpenMinutes"}));
  EXPECT_TRUE(encoded["inputDevice"].is_null()) << "the system's default microphone";
  EXPECT_EQ(encoded["appProfiles"].size(), 7u);
  EXPECT_EQ(encoded["commandRecipes"].size(), 4u);
  EXPECT_EQ(encoded["appProfiles"][6]["bundleId"], "default");
  EXPECT_EQ(encoded["appProfiles"][6]["promptAddon"], "");
  EXPECT_EQ(settings_from_json(stored(defaults)), defaults);
}

struct MissingKeyCase {
  std::string key;
  std::string error;  // empty: the key has a fallback
};

class MissingKey : public testing::TestWithParam<MissingKeyCase> {};

TEST_P(MissingKey, IsAnErrorOrTheFallback) {
  auto value = stored(default_settings());
  value.erase(GetParam().key);
  const auto decoded = settings_from_json(value);
  if (GetParam().error.empty()) {
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
  } else {
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    VoiceSettingsCodec, MissingKey,
    testing::Values(MissingKeyCase{"shortcutRecord", "missing field `shortcutRecord`"},
                    MissingKeyCase{"mode", "missing field `mode`"},
                    MissingKeyCase{"language", "missing field `language`"},
                    MissingKeyCase{"customVocabulary", "missing field `customVocabulary`"},
                    MissingKeyCase{"autoPunctuation", "missing field `autoPunctuation`"},
                    MissingKeyCase{"typingDelayMs", "missing field `typingDelayMs`"},
                    MissingKeyCase{"overlayPosition", "missing field `overlayPosition`"},
                    MissingKeyCase{"theme", "missing field `theme`"},
                    MissingKeyCase{"launchAtStartup", "missing field `launchAtStartup`"},
                    MissingKeyCase{"showInMenuBar", "missing field `showInMenuBar`"},
                    MissingKeyCase{"vocabularyDenylist", ""}, MissingKeyCase{"cleanupEnabled", ""},
                    MissingKeyCase{"shortcutCommand", ""}, MissingKeyCase{"commandModeEnabled", ""},
                    MissingKeyCase{"commandRecipes", ""}, MissingKeyCase{"appProfiles", ""},
                    MissingKeyCase{"snippets", ""}, MissingKeyCase{"liveTranscription", ""},
                    MissingKeyCase{"cleanupModel", ""}, MissingKeyCase{"localOnly", ""},
                    MissingKeyCase{"selectedModel", ""}, MissingKeyCase{"gpuEnabled", ""},
                    MissingKeyCase{"inputDevice", ""}, MissingKeyCase{"llmProvider", ""},
                    MissingKeyCase{"llmBaseUrl", ""}, MissingKeyCase{"llmModel", ""},
                    MissingKeyCase{"spokenFormatting", ""}, MissingKeyCase{"frenchTypography", ""},
                    MissingKeyCase{"recognizer", ""}, MissingKeyCase{"recognizerUrl", ""},
                    MissingKeyCase{"recognizerKind", ""}, MissingKeyCase{"recognizerModel", ""},
                    MissingKeyCase{"keepMicrophoneOpenMinutes", ""}));

TEST(VoiceSettingsCodec, FallbacksForMissingKeys) {
  auto value = stored(default_settings());
  for (const char* key : {"vocabularyDenylist", "cleanupEnabled", "shortcutCommand", "commandModeEnabled",
                          "commandRecipes", "appProfiles", "snippets", "liveTranscription", "cleanupModel",
                          "localOnly", "selectedModel", "gpuEnabled", "llmProvider", "llmBaseUrl", "llmModel",
                          "spokenFormatting", "frenchTypography", "recognizer", "recognizerKind",
                          "keepMicrophoneOpenMinutes"}) {
    value.erase(key);
  }
  const auto decoded = settings_from_json(value).value();
  EXPECT_FALSE(decoded.cleanup_enabled) << "a missing cleanupEnabled reads as off";
  EXPECT_EQ(decoded.shortcut_command, "AltLeft");
  EXPECT_TRUE(decoded.live_transcription);
  EXPECT_EQ(decoded.cleanup_model, CleanupModel::haiku);
  EXPECT_FALSE(decoded.local_only);
  EXPECT_EQ(decoded.selected_model, "") << "no choice follows the recommendation";
  EXPECT_TRUE(decoded.gpu_enabled);
  EXPECT_EQ(decoded.llm_provider, LlmProvider::anthropic) << "stored files keep their provider";
  EXPECT_EQ(decoded.llm_base_url, "");
  EXPECT_EQ(decoded.spoken_formatting, SpokenFormatting::automatic);
  EXPECT_TRUE(decoded.french_typography);
  EXPECT_EQ(decoded.recognizer, Recognizer::local);
  EXPECT_EQ(decoded.recognizer_kind, RecognizerKind::whispercpp);
  EXPECT_EQ(decoded.keep_microphone_open_minutes, 0u) << "files stored before the setting keep the microphone closed";
  EXPECT_EQ(decoded.app_profiles, builtin_app_profiles());
  EXPECT_EQ(decoded.command_recipes, builtin_command_recipes());
}

TEST(VoiceSettingsCodec, InputDeviceIsASourceNameOrNull) {
  auto value = stored(default_settings());
  value["inputDevice"] = "alsa_input.usb-Headset-00.mono-fallback";
  const auto chosen = settings_from_json(value).value();
  EXPECT_EQ(chosen.input_device, "alsa_input.usb-Headset-00.mono-fallback");
  EXPECT_EQ(settings_from_json(stored(chosen)).value(), chosen);
  value["inputDevice"] = nullptr;
  EXPECT_EQ(settings_from_json(value).value().input_device, std::nullopt);
  value["inputDevice"] = 3;
  EXPECT_EQ(settings_from_json(value).error(), "invalid type: number 3, expected a string or null for `inputDevice`");
}

TEST(VoiceSettingsCodec, KeepMicrophoneOpenTakesThePageChoices) {
  auto value = stored(default_settings());
  for (const auto minutes : kKeepMicrophoneOpenChoices) {
    value["keepMicrophoneOpenMinutes"] = minutes;
    const auto decoded = settings_from_json(value).value();
    EXPECT_EQ(decoded.keep_microphone_open_minutes, minutes);
    EXPECT_EQ(settings_from_json(stored(decoded)).value(), decoded);
  }
}

TEST(VoiceSettingsCodec, EmptyProfileListStaysEmpty) {
  auto value = stored(default_settings());
  value["appProfiles"] = json::array();
  EXPECT_TRUE(settings_from_json(value).value().app_profiles.empty());
}

TEST(VoiceSettingsCodec, UnknownKeysAreIgnored) {
  auto value = stored(default_settings());
  value["somethingNew"] = 42;
  const auto decoded = settings_from_json(value).value();
  EXPECT_FALSE(to_json(decoded).contains("somethingNew"));
}

struct BadValueCase {
  std::string key;
  json value;
  std::string error;
};

class BadValue : public testing::TestWithParam<BadValueCase> {};

TEST_P(BadValue, IsRefusedNamingTheField) {
  auto value = stored(default_settings());
  value[GetParam().key] = GetParam().value;
  const auto decoded = settings_from_json(value);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    VoiceSettingsCodec, BadValue,
    testing::Values(
        BadValueCase{"mode", "Hold", "unknown variant `Hold`, expected one of `hold`, `toggle` for `mode`"},
        BadValueCase{"overlayPosition", "left",
                     "unknown variant `left`, expected one of `bottom-center`, `bottom-right`, `top-center`, "
                     "`notch`, `custom` for `overlayPosition`"},
        BadValueCase{"theme", 1, "invalid type: number 1, expected a string for `theme`"},
        BadValueCase{"cleanupModel", "opus",
                     "unknown variant `opus`, expected one of `haiku`, `sonnet` for `cleanupModel`"},
        BadValueCase{"typingDelayMs", -1, "invalid type: number -1, expected a u32 for `typingDelayMs`"},
        BadValueCase{"typingDelayMs", 4294967296, "invalid type: number 4294967296, expected a u32 for `typingDelayMs`"},
        BadValueCase{"typingDelayMs", 2.5, "invalid type: number 2.5, expected a u32 for `typingDelayMs`"},
        BadValueCase{"autoPunctuation", "true",
                     "invalid type: string \"true\", expected a boolean for `autoPunctuation`"},
        BadValueCase{"customVocabulary", json::array({"ok", 3}),
                     "customVocabulary[1]: invalid type: number 3, expected a string"},
        BadValueCase{"appProfiles", json::array({json{{"bundleId", "x"}, {"label", "X"}}}),
                     "appProfiles[0]: missing field `promptAddon`"},
        BadValueCase{"snippets", json::object(), "invalid type: map, expected a sequence for `snippets`"},
        BadValueCase{"keepMicrophoneOpenMinutes", 5,
                     "invalid value: 5, expected one of 0, 2, 10, 30 for `keepMicrophoneOpenMinutes`"},
        BadValueCase{"keepMicrophoneOpenMinutes", -2,
                     "invalid type: number -2, expected a u32 for `keepMicrophoneOpenMinutes`"},
        BadValueCase{"keepMicrophoneOpenMinutes", "2",
                     "invalid type: string \"2\", expected a u32 for `keepMicrophoneOpenMinutes`"}));

TEST(VoiceSettingsCodec, NestedBuiltinFlagDefaultsToFalse) {
  auto value = stored(default_settings());
  value["appProfiles"] = json::array({json{{"bundleId", "x"}, {"label", "X"}, {"promptAddon", ""}}});
  value["commandRecipes"] = json::array({json{{"id", "a"}, {"label", "A"}, {"prompt", "p"}}});
  const auto decoded = settings_from_json(value).value();
  EXPECT_FALSE(decoded.app_profiles.at(0).is_builtin);
  EXPECT_FALSE(decoded.command_recipes.at(0).is_builtin);
}

TEST(VoiceSettingsCodec, NotAnObject) {
  EXPECT_EQ(settings_from_json(json::array()).error(), "invalid type: sequence, expected the settings record");
}

TEST(JsonText, DuplicateKeysAreRefusedAtAnyDepth) {
  EXPECT_EQ(parse_json(R"({"mode":"hold","mode":"toggle"})").error(), "duplicate field `mode`");
  EXPECT_EQ(parse_json(R"({"a":{"b":1,"b":2}})").error(), "duplicate field `b`");
  EXPECT_TRUE(parse_json(R"({"a":{"b":1},"c":{"b":2}})").has_value());
  EXPECT_FALSE(parse_json("{").has_value());
}

}  // namespace
}  // namespace ulo
