#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "settings/settings_store.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"
#include "vocab/learning.hpp"
#include "shortcuts/registration.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::AppFixture;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture.state().events.subscribe("settings:updated", [this](const std::string&, const Json& payload) {
      broadcasts.push_back(payload);
    });
  }

  json stored_file() const { return parse_json(read_file(fixture.store_file()).value()).value(); }

  void write_store(const std::string& text) const { std::ofstream(fixture.store_file()) << text; }

  Result<Json> call(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    return *outcome;
  }

  json settings_with(const std::function<void(VoiceSettings&)>& change) {
    auto settings = fixture.state().settings.get();
    change(settings);
    return json::parse(to_json(settings).dump());
  }

  AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  std::vector<Json> broadcasts;
};

TEST_F(SettingsTest, FirstStartSeedsTheStoreWithTheDefaults) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  const auto stored = stored_file();
  EXPECT_EQ(settings_from_json(stored["settings"]).value(), default_settings());
  EXPECT_EQ(stored["settings"]["appProfiles"].size(), 7u);
  EXPECT_EQ(stored["settings"]["commandRecipes"].size(), 4u);
}

TEST_F(SettingsTest, StoredRecordIsLoadedWithItsFallbacks) {
  auto record = json::parse(to_json(default_settings()).dump());
  record["language"] = "en-US";
  for (const char* key : {"cleanupEnabled", "localOnly", "liveTranscription", "cleanupModel"}) record.erase(key);
  write_store(json{{"settings", record}}.dump());
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  const auto loaded = fixture.state().settings.get();
  EXPECT_EQ(loaded.language, "en-US");
  EXPECT_FALSE(loaded.cleanup_enabled);
  EXPECT_FALSE(loaded.local_only);
  EXPECT_TRUE(loaded.live_transcription);
}

TEST_F(SettingsTest, UnreadableStoredValueIsNeverOverwrittenAtStartUp) {
  for (const std::string contents :
       {R"({"settings":{"mode":"hold"},"privacyTextBytesLifetime":12})", R"({"settings": 42})",
        R"({"settings": {"mode": "hold", "mode": "toggle"}})", "{ not json"}) {
    AppFixture fresh;  // the store service keeps one copy per process and fixture
    std::ofstream(fresh.store_file()) << contents;
    hydrate_settings(fresh.state().stores, fresh.state().settings);
    EXPECT_EQ(fresh.state().settings.get(), default_settings()) << contents;
    EXPECT_EQ(read_file(fresh.store_file()).value(), contents);
  }
}

TEST_F(SettingsTest, UpdateAppliesSavesAndBroadcasts) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  ASSERT_TRUE(register_shortcuts_from_settings(shortcut_services(fixture.state())).has_value());
  const auto registrations = fixture.hotkeys().registration_calls;
  auto args = settings_with([](VoiceSettings& s) { s.theme = Theme::dark; });
  args["unknownKey"] = true;
  const auto result = call("update_settings", {{"settings", args}});
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ((*result)["theme"], "dark");
  EXPECT_FALSE(result->contains("unknownKey"));
  EXPECT_EQ(stored_file()["settings"]["theme"], "dark");
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(broadcasts[0], *result);
  EXPECT_EQ(fixture.hotkeys().registration_calls, registrations) << "a theme change does not touch the shortcuts";
}

TEST_F(SettingsTest, UpdateRefusesInvalidShortcutsAndChangesNothing) {
  struct Case {
    std::function<void(VoiceSettings&)> change;
    std::string message;
  };
  const std::vector<Case> cases{
      {[](VoiceSettings& s) { s.shortcut_record = "Hyper+KeyA"; },
       "settings error: invalid shortcut `Hyper+KeyA`: unknown modifier `Hyper`"},
      {[](VoiceSettings& s) {
         s.command_mode_enabled = true;
         s.shortcut_command = "Ctrl+";
       },
       "settings error: invalid command shortcut `Ctrl+`: missing key after `Ctrl+`"},
  };
  for (const auto& c : cases) {
    const auto result = call("update_settings", {{"settings", settings_with(c.change)}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(fixture.state().settings.get(), default_settings());
  }
  EXPECT_TRUE(broadcasts.empty());
}

TEST_F(SettingsTest, KeysThatTypeAreRefusedAsNewShortcutsInFrench) {
  struct Case {
    std::function<void(VoiceSettings&)> change;
    std::string role;
    Refusal refusal;
  };
  const std::vector<Case> cases{
      {[](VoiceSettings& s) { s.shortcut_record = "KeyA"; }, "le raccourci de dictée",
       Refusal::record_shortcut_types_text},
      {[](VoiceSettings& s) { s.shortcut_record = "Shift+Space"; }, "le raccourci de dictée",
       Refusal::record_shortcut_types_text},
      {[](VoiceSettings& s) {
         s.command_mode_enabled = true;
         s.shortcut_command = "Enter";
       },
       "le raccourci du mode commande", Refusal::command_shortcut_types_text},
  };
  for (const auto& c : cases) {
    const auto result = call("update_settings", {{"settings", settings_with(c.change)}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code(), "settings");
    EXPECT_EQ(result.error().refusal(), c.refusal);
    EXPECT_NE(result.error().message().find("(ou avec Maj) " + c.role), std::string::npos)
        << result.error().message();
    EXPECT_EQ(fixture.state().settings.get(), default_settings());
  }
  EXPECT_TRUE(call("update_settings", {{"settings", settings_with([](VoiceSettings& s) {
                                          s.shortcut_record = "Control+KeyA";
                                        })}})
                  .has_value())
      << "with a modifier the same key is fine";
}

TEST_F(SettingsTest, EveryUpdateEndsAPausedCaptureWithTheStoredKeysRegistered) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  const auto same = settings_with([](VoiceSettings&) {});
  const auto refused = settings_with([](VoiceSettings& s) { s.shortcut_record = "Hyper+KeyA"; });
  const auto theme = settings_with([](VoiceSettings& s) { s.theme = Theme::dark; });
  for (const auto& record : {same, refused, theme}) {
    ASSERT_TRUE(call("unregister_recording_shortcut").has_value());
    ASSERT_EQ(fixture.hotkeys().codes(), std::vector<std::string>{});
    (void)call("update_settings", {{"settings", record}});
    EXPECT_EQ(fixture.hotkeys().codes(), std::vector<std::string>{"AltRight"}) << record.dump().substr(0, 80);
    EXPECT_EQ(call("shortcuts_status").value(), (Json{{"recording", "AltRight"}, {"command", nullptr}, {"desktopKeys", nullptr}}));
  }
}

TEST_F(SettingsTest, UnparsableCommandShortcutIsKeptWhileCommandModeIsOff) {
  const auto result = call("update_settings", {{"settings", settings_with([](VoiceSettings& s) {
                                                  s.shortcut_command = "not a shortcut";
                                                })}});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(stored_file()["settings"]["shortcutCommand"], "not a shortcut");
}

TEST_F(SettingsTest, RefusedRegistrationRollsBackTheShortcutsOnly) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  fixture.hotkeys().refuse = {"F18"};
  const auto result = call("update_settings", {{"settings", settings_with([](VoiceSettings& s) {
                                                  s.shortcut_record = "F18";
                                                  s.theme = Theme::light;
                                                })}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "settings error: L'enregistrement des raccourcis a échoué — la touche est peut-être déjà prise par une "
            "autre application ou par le bureau. Détail : global shortcut error: register record `F18` failed: the "
            "key F18 is taken by another application");
  EXPECT_EQ(result.error().refusal(), Refusal::shortcut_registration_failed);
  const auto current = fixture.state().settings.get();
  EXPECT_EQ(current.shortcut_record, "AltRight");
  EXPECT_EQ(current.theme, Theme::light) << "other new fields stay in memory";
  EXPECT_EQ(fixture.hotkeys().codes(), std::vector<std::string>{"AltRight"}) << "the old shortcut is back";
  EXPECT_EQ(stored_file()["settings"]["theme"], "system") << "nothing is saved";
  EXPECT_TRUE(broadcasts.empty());
}

TEST_F(SettingsTest, ResetRestoresDefaultsWithoutReRegistering) {
  auto changed = settings_with([](VoiceSettings& s) {
    s.shortcut_record = "F19";
    s.cleanup_enabled = false;
  });
  ASSERT_TRUE(call("update_settings", {{"settings", changed}}).has_value());
  const auto registrations = fixture.hotkeys().registration_calls;
  const auto result = call("reset_settings");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ((*result)["shortcutRecord"], "AltRight");
  EXPECT_EQ((*result)["shortcutCommand"], "AltLeft");
  EXPECT_EQ((*result)["cleanupEnabled"], true);
  EXPECT_EQ(fixture.hotkeys().registration_calls, registrations);
  EXPECT_EQ(fixture.hotkeys().codes(), std::vector<std::string>{"F19"}) << "old hotkeys stay active";
  EXPECT_EQ(call("get_settings").value(), *result);
}

TEST_F(SettingsTest, SaveFailureIsReportedWithTheSettingsKindAndNeverWrittenLater) {
  const auto changed = settings_with([](VoiceSettings& settings) { settings.cleanup_enabled = !settings.cleanup_enabled; });
  ASSERT_TRUE(call("update_settings", {{"settings", changed}}).has_value());
  const auto data_dir = fixture.state().paths.data_dir;
  std::filesystem::rename(data_dir, data_dir.string() + ".aside");
  std::ofstream(data_dir) << "a file where the directory should be";

  const auto result = call("reset_settings");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message().starts_with("settings error: could not save settings store: "))
      << result.error().message();
  EXPECT_EQ(json::parse(to_json(fixture.state().settings.get()).dump()), changed) << "a failed reset changes nothing";

  std::filesystem::remove(data_dir);
  std::filesystem::rename(data_dir.string() + ".aside", data_dir);
  auto store = fixture.state().stores.open(settings_store_name).value();
  ASSERT_TRUE(store->put("privacyTextBytesLifetime", 1).has_value());
  EXPECT_EQ(stored_file()["settings"], changed) << "the failed reset stays out of the file";
}

// Pages saving while the vocabulary learns: whatever the interleaving, the
// record in memory is the one on disk, and no learned term is lost.
TEST_F(SettingsTest, ConcurrentWritersLeaveMemoryAndDiskAgreeing) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    writers.emplace_back([this, writer] {
      for (int round = 0; round < 25; ++round) {
        auto settings = fixture.state().settings.get();
        settings.typing_delay_ms = static_cast<unsigned>(writer * 100 + round);
        (void)router.invoke("update_settings", {{"settings", json::parse(to_json(settings).dump())}});
      }
    });
  }
  writers.emplace_back([this] {
    for (int round = 0; round < 25; ++round) {
      ASSERT_TRUE(learn_vocabulary_terms(settings_services(fixture.state()), {"Terme" + std::to_string(round)},
                                         KnownTerms::vocabulary));
    }
  });
  for (auto& writer : writers) writer.join();
  const auto in_memory = fixture.state().settings.get();
  EXPECT_EQ(settings_from_json(stored_file()["settings"]).value(), in_memory);
  EXPECT_FALSE(broadcasts.empty());
  EXPECT_EQ(settings_from_json(broadcasts.back()).value(), in_memory) << "the last announcement is not the record";
}

TEST_F(SettingsTest, AnUpdateThatCannotBeSavedLeavesTheRecordAsItWas) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  const auto before = fixture.state().settings.get();
  const auto data_dir = fixture.state().paths.data_dir;
  std::filesystem::rename(data_dir, data_dir.string() + ".aside");
  std::ofstream(data_dir) << "a file where the directory should be";
  const auto changed = settings_with([](VoiceSettings& settings) { settings.language = "en-US"; });
  EXPECT_FALSE(call("update_settings", {{"settings", changed}}).has_value());
  EXPECT_EQ(fixture.state().settings.get(), before);
  std::filesystem::remove(data_dir);
  std::filesystem::rename(data_dir.string() + ".aside", data_dir);
}

TEST_F(SettingsTest, ARecordThatCannotBeEncodedIsAJsonErrorAndLeavesTheFile) {
  hydrate_settings(fixture.state().stores, fixture.state().settings);
  const auto before = read_file(fixture.store_file()).value();
  auto settings = default_settings();
  settings.custom_vocabulary.push_back("caf\xe9");  // Latin-1, not UTF-8

  const auto saved = save_settings(fixture.state().stores, settings);

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().kind(), ErrorKind::json) << saved.error().message();
  EXPECT_TRUE(saved.error().message().starts_with("json error: ")) << saved.error().message();
  EXPECT_EQ(read_file(fixture.store_file()).value(), before);
}

}  // namespace
}  // namespace ulo::app
