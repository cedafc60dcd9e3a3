/*
 * Checks the transcription history on a real SQLite file in a temporary folder: opening and
 * upgrading the schema, file permissions, and the functions that insert, read, edit and delete
 * entries. The fixture opens a fresh database for each test, and most tests write through the
 * history functions and then read back, sometimes with plain SQL to see the stored form. Failures
 * are returned as values with a message, so tests check for a value before using it.
 */
#include "ulo/db/history.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace ulo::db {
namespace {

using namespace std::chrono;

class HistoryDb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_history_db(dir_.path() / "history.db");
    ASSERT_TRUE(opened.has_value()) << opened.error();
    db_.emplace(std::move(*opened));
  }

  // A failed insert is recorded as a test failure and yields a default entry, so the calling test
  // goes on instead of dereferencing an error.
  history::HistoryEntry insert(const std::string& text, Timestamp at) {
    auto entry = history::insert(*db_, {.text = text}, at);
    EXPECT_TRUE(entry.has_value()) << entry.error();
    return entry.value_or(history::HistoryEntry{});
  }

  std::vector<std::string> column_names() {
    // Ordering by cid gives the columns in table order, which the schema tests rely on.
    auto statement = db_->prepare("SELECT name FROM pragma_table_info('transcriptions') ORDER BY cid");
    std::vector<std::string> names;
    while (statement->step() == Statement::Step::row) names.push_back(statement->text(0));
    return names;
  }

  // The query must have one parameter, ?1, and select one column. A missing row fails the test,
  // whereas a NULL in the row comes back as nullopt.
  std::optional<std::string> single_text(const std::string& sql, const std::string& id) {
    auto statement = db_->prepare(sql);
    EXPECT_TRUE(statement->bind(1, std::string_view(id)).has_value());
    EXPECT_EQ(statement->step(), Statement::Step::row);
    return statement->optional_text(0);
  }

  // Members are destroyed in reverse order, so the connection closes before its folder object goes
  // away. Keep dir_ declared ahead of db_.
  testing_support::TempDir dir_;
  std::optional<Connection> db_;
  const Timestamp base_ = sys_days{2024y / May / 1} + 9h;
};

TEST_F(HistoryDb, CreatesTheSchemaWithRawTextLastAndWal) {
  // raw_text comes last in a fresh database too, the same place it takes in an upgraded one.
  EXPECT_EQ(column_names(), (std::vector<std::string>{"id", "text", "duration_ms", "language", "app_context",
                                                      "created_at", "synced_at", "raw_text"}));
  auto mode = db_->prepare("PRAGMA journal_mode");
  ASSERT_EQ(mode->step(), Statement::Step::row);
  EXPECT_EQ(mode->text(0), "wal");
  auto indexes = db_->prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                              "('transcriptions_created_idx', 'transcriptions_unsynced_idx')");
  ASSERT_EQ(indexes->step(), Statement::Step::row);
  EXPECT_EQ(indexes->integer(0), 2);
}

std::filesystem::perms permissions(const std::filesystem::path& path) {
  // The mask keeps the read, write and execute bits and drops special ones such as set-user-ID, so
  // that the comparison is exact.
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

// Dictations are private from the first open: the database and its WAL
// companions, and a database an older version left readable.
TEST_F(HistoryDb, FilesAreReadableByTheOwnerOnly) {
  // The write comes first so that the -wal and -shm files exist when they are checked; db_ stays
  // open because SQLite normally removes them when the last connection closes.
  ASSERT_TRUE(insert("secret", base_).id.size() > 0);
  const auto path = dir_.path() / "history.db";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path file = path.string() + suffix;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(permissions(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << file;
  }

  db_.reset();
  // The file is opened up to everybody while no connection holds it, so the next open has
  // something to tighten.
  std::filesystem::permissions(path, std::filesystem::perms::all);
  ASSERT_TRUE(open_history_db(path).has_value());
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path file = path.string() + suffix;
    // The connection opened above was a temporary and is closed by now, so the companion files may
    // be gone.
    if (std::filesystem::exists(file)) {
      EXPECT_EQ(permissions(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << file;
    }
  }
}

TEST_F(HistoryDb, UpgradesAnOlderDatabaseWithoutRawText) {
  const auto path = dir_.path() / "old.db";
  {
    // The inner scope closes this connection before the upgrade opens the same file.
    auto old = Connection::open(path);
    ASSERT_TRUE(old.has_value());
    ASSERT_TRUE(old->execute("CREATE TABLE transcriptions (id TEXT PRIMARY KEY, text TEXT NOT NULL, duration_ms "
                             "INTEGER, language TEXT, app_context TEXT, created_at TEXT NOT NULL, synced_at TEXT);"
                             "INSERT INTO transcriptions VALUES ('old-1', 'bonjour', 1200, 'fr', NULL, "
                             "'2023-01-02T03:04:05+00:00', NULL);")
                    .has_value());
  }
  auto upgraded = open_history_db(path);
  ASSERT_TRUE(upgraded.has_value()) << upgraded.error();
  // This replaces the fixture's connection, so the helpers below now read old.db.
  db_.emplace(std::move(*upgraded));
  EXPECT_EQ(column_names().back(), "raw_text");
  // Rows from before the upgrade have no raw text, which reads as NULL and not as an empty string.
  EXPECT_EQ(single_text("SELECT raw_text FROM transcriptions WHERE id = ?1", "old-1"), std::nullopt);
  auto entry = history::get(*db_, "old-1");
  ASSERT_TRUE(entry.has_value() && entry->has_value());
  EXPECT_EQ((*entry)->text, "bonjour");
  // Opening again is a no-op.
  EXPECT_TRUE(open_history_db(path).has_value());
}

TEST_F(HistoryDb, OpenNamesTheFailedStep) {
  // SQLite can create a missing file but not a missing folder, so this open fails at the first
  // step.
  auto failed = open_history_db(dir_.path() / "missing-folder" / "history.db");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().starts_with("failed to open sqlite db: ")) << failed.error();
}

TEST_F(HistoryDb, InsertStoresEveryFieldAndTheTimeInBothForms) {
  auto entry = history::insert(*db_,
                               {.text = "Bonjour Vercel",
                                .raw_text = "bonjour versel",
                                .duration_ms = 4200,
                                .language = "fr",
                                .app_context = "com.apple.mail"},
                               base_);
  ASSERT_TRUE(entry.has_value()) << entry.error();
  EXPECT_EQ(entry->id.size(), 36u);
  // The same instant has two spellings: the database stores the offset as +00:00, while the JSON
  // further down ends in Z. The JSON also carries neither raw_text nor the sync time.
  EXPECT_EQ(single_text("SELECT created_at FROM transcriptions WHERE id = ?1", entry->id),
            "2024-05-01T09:00:00+00:00");
  EXPECT_EQ(single_text("SELECT raw_text FROM transcriptions WHERE id = ?1", entry->id), "bonjour versel");
  const auto json = history::to_json(*entry);
  EXPECT_EQ(json.dump(), R"({"id":")" + entry->id +
                             R"(","text":"Bonjour Vercel","durationMs":4200,"language":"fr",)"
                             R"("appContext":"com.apple.mail","createdAt":"2024-05-01T09:00:00Z"})");
  // The first dereference unwraps the result of the call, the second side wraps the entry as an
  // optional, because get() reports an unknown id as an empty optional and not as an error.
  EXPECT_EQ(*history::get(*db_, entry->id), std::optional(*entry));

  // The current clock keeps its full precision through the stored text.
  auto now_entry = history::insert(*db_, {.text = "maintenant"});
  ASSERT_TRUE(now_entry.has_value());
  EXPECT_EQ(*history::get(*db_, now_entry->id), std::optional(*now_entry));
}

TEST_F(HistoryDb, ListSkipsEmptyTextsAndPagesNewestFirst) {
  insert("premier", base_);
  insert("", base_ + 1min);
  insert("deuxième", base_ + 2min);
  insert("troisième", base_ + 3min);
  const auto blank = insert("", base_ + 4min);

  auto texts = [](const std::vector<history::HistoryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries) result.push_back(e.text);
    return result;
  };
  EXPECT_EQ(texts(*history::list(*db_, 50, 0)), (std::vector<std::string>{"troisième", "deuxième", "premier"}));
  // The offset counts after empty texts are left out. If the blank newest row counted, skipping
  // one would start the page at "troisième".
  EXPECT_EQ(texts(*history::list(*db_, 2, 1)), (std::vector<std::string>{"deuxième", "premier"}));
  EXPECT_TRUE(history::list(*db_, 0, 0)->empty());
  // Unlike list(), count() includes the two entries with empty text, and get() still finds them by
  // id.
  EXPECT_EQ(history::count(*db_), 5);
  auto empty_entry = history::get(*db_, blank.id);
  ASSERT_TRUE(empty_entry.has_value() && empty_entry->has_value());
  EXPECT_EQ((*empty_entry)->text, "");
}

TEST_F(HistoryDb, UpdateReplacesTheTextAndForgetsTheSyncTime) {
  const auto entry = insert("texte initial", base_);
  // The sync time is set by hand, so that the check below proves the update cleared it and not
  // that it was never there.
  ASSERT_TRUE(db_->execute("UPDATE transcriptions SET synced_at = '2024-05-02T00:00:00+00:00'").has_value());
  // The result is the number of rows changed, so an unknown id gives 0 and is not an error.
  EXPECT_EQ(history::update_text(*db_, entry.id, "texte corrigé"), 1);
  EXPECT_EQ((*history::get(*db_, entry.id))->text, "texte corrigé");
  EXPECT_EQ(single_text("SELECT synced_at FROM transcriptions WHERE id = ?1", entry.id), std::nullopt);
  EXPECT_EQ(history::update_text(*db_, "inconnu", "x"), 0);
}

TEST_F(HistoryDb, DeleteAndClearReportWhatTheyRemoved) {
  const auto entry = insert("à supprimer", base_);
  insert("autre", base_ + 1s);
  // Ids are bound, never spliced: a quote in an id is just an unknown id.
  EXPECT_EQ(history::remove(*db_, "x' OR '1'='1"), false);
  EXPECT_EQ(history::remove(*db_, entry.id), true);
  EXPECT_EQ(history::remove(*db_, entry.id), false);
  // Only the second entry is left by now, hence one removed row, and clearing an empty table
  // reports 0.
  EXPECT_EQ(history::clear(*db_), 1);
  EXPECT_EQ(history::clear(*db_), 0);
  EXPECT_EQ(history::count(*db_), 0);
}

TEST_F(HistoryDb, DamagedRowsFailTheWholeRead) {
  struct Case {
    std::string row;
    std::string error_start;
  };
  // SQLite does not enforce these column types, so the inserts succeed and the damage shows only
  // on reading. 'long' cannot be converted to an integer and stays text, and a blob stays a blob
  // in a text column. The values follow the table's column order, and the index in the messages
  // counts from 0, so text is 1 and duration_ms is 2.
  const std::vector<Case> cases = {
      {"('a', 'texte', NULL, NULL, NULL, 'hier', NULL, NULL)", "failed to read history rows: invalid created_at"},
      {"('b', X'00', NULL, NULL, NULL, '2024-01-01T00:00:00Z', NULL, NULL)",
       "failed to read history rows: Invalid column type Blob at index: 1, name: text"},
      {"('c', 'texte', 'long', NULL, NULL, '2024-01-01T00:00:00Z', NULL, NULL)",
       "failed to read history rows: Invalid column type Text at index: 2, name: duration_ms"},
  };
  for (const auto& c : cases) {
    // Clearing first leaves one damaged row in the table, so the error can only come from the
    // current case.
    ASSERT_TRUE(history::clear(*db_).has_value());
    ASSERT_TRUE(db_->execute("INSERT INTO transcriptions VALUES " + c.row).has_value());
    auto listed = history::list(*db_, 50, 0);
    ASSERT_FALSE(listed.has_value()) << c.row;
    EXPECT_TRUE(listed.error().starts_with(c.error_start)) << listed.error();
  }
  // Row 'c' is still in the table from the last pass of the loop. get() puts its own prefix on the
  // message.
  auto fetched = history::get(*db_, "c");
  ASSERT_FALSE(fetched.has_value());
  EXPECT_TRUE(fetched.error().starts_with("failed to fetch history entry: ")) << fetched.error();
}

TEST_F(HistoryDb, RecentTextsAreTheNewestNonEmptyOnes) {
  // Entry 3 is blank, so the three newest non-empty texts are 4, 2 and 1: the limit counts only
  // texts that are returned.
  for (int i = 0; i < 5; ++i) insert(i == 3 ? "" : "texte " + std::to_string(i), base_ + minutes{i});
  EXPECT_EQ(history::recent_texts(*db_, 3), (std::vector<std::string>{"texte 4", "texte 2", "texte 1"}));
}

}  // namespace
}  // namespace ulo::db
