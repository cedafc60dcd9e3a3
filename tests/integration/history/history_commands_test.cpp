/*
 * Drives the history commands by name through the router built over a fixture's state, and
 * compares the replies with what lands in the table, the settings and the settings file. Rows are
 * mostly put straight into the database, so that a command is tested on data it did not write
 * itself. Updates and automatic learning can also change the custom vocabulary, which shows up as
 * a settings broadcast that the fixture collects. googletest builds a new fixture object for every
 * test, so the list of broadcasts starts out empty each time.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "settings/settings_store.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"
#include "ulo/db/history.hpp"
#include "vocab/learning.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::AppFixture;

class HistoryCommands : public ::testing::Test {
 protected:
  // The subscription comes before any command runs, so a test can count the broadcasts from zero
  // and also assert that there were none.
  void SetUp() override {
    fixture.state().events.subscribe("settings:updated",
                                     [this](const std::string&, const Json& payload) { broadcasts.push_back(payload); });
  }

  // Two layers of result: the outer one says whether the router could run the command, the inner
  // one whether the command succeeded. Only an outer failure fails the test here. The inner result
  // is handed back, which lets the refusal tests inspect its error. After an outer failure a null
  // value is returned, so the caller still has something to read.
  Result<Json> call(const std::string& name, const json& args = json::object()) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome.has_value()) << name << ": " << outcome.error().message;
    return outcome.value_or(Result<Json>(Json()));
  }

  // Stores rows directly, one second apart, the last one newest.
  std::vector<std::string> store(const std::vector<std::string>& texts) {
    // The ids come back in the order of the texts, so ids[1] belongs to texts[1].
    std::vector<std::string> ids;
    auto& db = fixture.state().history.connection;
    // Starting an hour back keeps the rows in the past: even 600 of them, one second apart, end
    // about fifty minutes before now.
    const auto start = std::chrono::system_clock::now() - std::chrono::hours(1);
    // One transaction around the whole batch, so that 600 rows are committed once and not one by
    // one.
    EXPECT_TRUE(db.execute("BEGIN").has_value());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto entry = db::history::insert(db, {.text = texts[i]}, start + std::chrono::seconds(i));
      // EXPECT and not ASSERT, because googletest's fatal checks return without a value and cannot
      // be used in a function that returns one.
      EXPECT_TRUE(entry.has_value());
      ids.push_back(entry->id);
    }
    EXPECT_TRUE(db.execute("COMMIT").has_value());
    return ids;
  }

  // Reads the column directly from the table. The id must exist, since the step is expected to
  // yield a row; a cleared time comes back as nullopt.
  std::optional<std::string> synced_at(const std::string& id) {
    auto statement = fixture.state().history.connection.prepare("SELECT synced_at FROM transcriptions WHERE id = ?1");
    EXPECT_TRUE(statement->bind(1, std::string_view(id)).has_value());
    EXPECT_EQ(statement->step(), db::Statement::Step::row);
    return statement->optional_text(0);
  }

  AppFixture fixture;
  // Built from the fixture's state, so it has to stay declared after the fixture: members are
  // initialised in declaration order.
  CommandRouter router = build_command_table(fixture.state());
  std::vector<Json> broadcasts;
};

TEST_F(HistoryCommands, ListAppliesItsLimits) {
  store(std::vector<std::string>(600, "une dictée"));
  struct Case {
    json args;
    std::size_t expected;
  };
  // With 600 rows: no limit gives 50, 1000 is cut to 500, and 0 is honoured as an empty page.
  // Offset 595 leaves only 5 rows for a limit of 10, and offset 580 leaves 20, fewer than the
  // default 50.
  const std::vector<Case> cases = {
      {json::object(), 50}, {{{"limit", 1000}}, 500}, {{{"limit", 0}}, 0}, {{{"limit", 10}, {"offset", 595}}, 5},
      {{{"offset", 580}}, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(call("history_list", c.args)->size(), c.expected) << c.args.dump();
  // The count covers the whole table, whatever a page of the list may hold.
  EXPECT_EQ(call("history_count"), Json(600));
}

// The list runs newest first and skips the empty row, while the count includes it and a lookup by
// id still finds it. An unknown id answers null and is no error.
TEST_F(HistoryCommands, EmptyTextsAreCountedButNeverListed) {
  const auto ids = store({"avant", "", "après"});
  const auto listed = *call("history_list");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["text"], "après");
  EXPECT_EQ(listed[1]["text"], "avant");
  EXPECT_EQ(call("history_count"), Json(3));
  EXPECT_EQ((*call("history_get", {{"id", ids[1]}}))["text"], "");
  EXPECT_EQ(call("history_get", {{"id", "inconnu"}}), Json(nullptr));
}

TEST_F(HistoryCommands, RecordDeleteAndClear) {
  // Recording keeps the outer spaces as given, unlike history_update, which trims.
  const auto recorded =
      *call("history_record", {{"text", "  tel quel  "}, {"durationMs", 1500}, {"appContext", "com.apple.mail"}});
  EXPECT_EQ(recorded["text"], "  tel quel  ");
  EXPECT_EQ(recorded["durationMs"], 1500);
  EXPECT_EQ(recorded["language"], nullptr);
  EXPECT_TRUE(recorded["createdAt"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(call("history_get", {{"id", recorded["id"]}}), recorded);
  // Deleting an unknown id is a normal answer, false, and not an error.
  EXPECT_EQ(call("history_delete", {{"id", "inconnu"}}), Json(false));
  EXPECT_EQ(call("history_delete", {{"id", recorded["id"]}}), Json(true));
  // Clearing returns the number of rows removed: 0 here because the only row was just deleted,
  // then 2 for the two stored next.
  EXPECT_EQ(call("history_clear"), Json(0));
  store({"un", "deux"});
  EXPECT_EQ(call("history_clear"), Json(2));
}

TEST_F(HistoryCommands, UpdateTrimsAndForgetsTheSyncTime) {
  const auto id = store({"ancien texte"})[0];
  // Any non-null marker will do; the update has to reset it to null. There is one row, so no WHERE
  // is needed.
  ASSERT_TRUE(fixture.state().history.connection.execute("UPDATE transcriptions SET synced_at = 'x'").has_value());
  // The text starts with a no-break space, which must be trimmed along with the plain space and
  // the newline.
  const auto result = *call("history_update", {{"id", id}, {"text", "\u00a0 nouveau texte \n"}});
  EXPECT_EQ(result["entry"]["text"], "nouveau texte");
  EXPECT_EQ(result["learnedTerms"], Json::array());
  EXPECT_EQ(synced_at(id), std::nullopt);
  // An edit that teaches nothing saves and announces nothing.
  EXPECT_TRUE(broadcasts.empty());
  EXPECT_FALSE(std::filesystem::exists(fixture.store_file()));
}

TEST_F(HistoryCommands, UpdateRefusals) {
  const auto id = store({"texte"})[0];
  struct Case {
    std::string id;
    std::string text;
    std::string message;
  };
  // Each case breaks one rule only: a known id with blank text, then valid text for an unknown id.
  const std::vector<Case> cases = {
      {id, " \t\n ", "internal error: history_update: text cannot be empty"},
      {"inconnu", "texte", "internal error: no history entry for id inconnu"},
  };
  for (const auto& c : cases) {
    const auto result = call("history_update", {{"id", c.id}, {"text", c.text}});
    ASSERT_FALSE(result.has_value());
    // Compared as text, so the keys must come in this order and no further key may appear.
    EXPECT_EQ(result.error().to_json().dump(), json({{"code", "internal"}, {"message", c.message}}).dump());
  }
  // The refused updates left the stored text as it was.
  EXPECT_EQ((*call("history_get", {{"id", id}}))["text"], "texte");
}

TEST_F(HistoryCommands, UpdateLearnsNewTermsAndAnnouncesThem) {
  fixture.state().settings.update([](VoiceSettings& settings) { settings.custom_vocabulary = {"GitHub"}; });
  const auto id = store({"je déploie sur versel demain"})[0];
  // Two names are candidates here. Vercel replaces versel and is learned; GitHub is new to the
  // text but already in the vocabulary, so it is not reported again.
  const auto result = *call("history_update", {{"id", id}, {"text", "Je déploie sur Vercel demain avec GitHub"}});
  EXPECT_EQ(result["learnedTerms"], Json::array({"Vercel"}));
  // New terms go after the existing ones, and the same list must reach the settings, the broadcast
  // and the file.
  const std::vector<std::string> expected = {"GitHub", "Vercel"};
  EXPECT_EQ(fixture.state().settings.get().custom_vocabulary, expected);
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(broadcasts[0]["customVocabulary"], Json(expected));
  const auto stored = json::parse(std::ifstream(fixture.store_file()));
  EXPECT_EQ(stored["settings"]["customVocabulary"], json(expected));
}

TEST_F(HistoryCommands, DatabaseFailuresNameTheStep) {
  // Without its table each command fails at its first query, and the message must say which one
  // that was.
  ASSERT_TRUE(fixture.state().history.connection.execute("DROP TABLE transcriptions").has_value());
  struct Case {
    std::string command;
    json args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"history_count", json::object(), "internal error: failed to count history: no such table: transcriptions"},
      {"history_list", json::object(),
       "internal error: failed to prepare history list: no such table: transcriptions"},
      {"history_get", {{"id", "x"}}, "internal error: failed to prepare history get: no such table: transcriptions"},
      {"history_stats", json::object(),
       "internal error: failed to prepare stats query: no such table: transcriptions"},
  };
  for (const auto& c : cases) {
    const auto result = call(c.command, c.args);
    ASSERT_FALSE(result.has_value()) << c.command;
    EXPECT_EQ(result.error().to_json()["message"], c.message);
  }
}

TEST_F(HistoryCommands, StatsCoverTheWholeTable) {
  store({"Bonjour tout le monde", ""});
  // The first text has four words and the empty one adds none, yet it counts as a dictation. The
  // daily and activity lists hold 14 and 7 entries although two rows were stored, so their length
  // does not depend on the days that have data.
  const auto stats = *call("history_stats");
  EXPECT_EQ(stats["totalDictations"], 2);
  EXPECT_EQ(stats["totalWords"], 4);
  EXPECT_EQ(stats["daily"].size(), 14u);
  EXPECT_EQ(stats["activity"].size(), 7u);
}

TEST_F(HistoryCommands, AutomaticLearningAppendsFrequentNamesButNotDenied) {
  fixture.state().settings.update([](VoiceSettings& settings) { settings.vocabulary_denylist = {"Kubernetes"}; });
  // Both names occur in all three texts, so the denylist is the only thing that sets Kubernetes
  // apart from Margaux.
  store({"Réunion avec Margaux sur Kubernetes", "on attend Margaux et Kubernetes", "merci Margaux pour Kubernetes"});
  detect_new_terms(history_handle(fixture.state()), settings_services(fixture.state()));
  EXPECT_EQ(fixture.state().settings.get().custom_vocabulary, std::vector<std::string>{"Margaux"});
  ASSERT_EQ(broadcasts.size(), 1u);
  // A second run finds nothing new.
  detect_new_terms(history_handle(fixture.state()), settings_services(fixture.state()));
  EXPECT_EQ(broadcasts.size(), 1u);
}

TEST_F(HistoryCommands, AutomaticLearningSkipsKnownRecogniserHallucinations) {
  // Three repeats, as many as Margaux had in the test before, so too low a frequency cannot
  // explain why nothing is learned.
  store({"Sous-titres réalisés par la communauté d'Amara.org", "Sous-titres réalisés par la communauté d'Amara.org",
         "Sous-titres réalisés par la communauté d'Amara.org"});
  detect_new_terms(history_handle(fixture.state()), settings_services(fixture.state()));
  EXPECT_TRUE(fixture.state().settings.get().custom_vocabulary.empty());
  EXPECT_TRUE(broadcasts.empty());
}

}  // namespace
}  // namespace ulo::app
