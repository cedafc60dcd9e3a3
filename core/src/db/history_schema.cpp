#include "ulo/db/history.hpp"

namespace ulo::db {
namespace {

// WAL mode is remembered in the database file, but synchronous and foreign_keys belong to the
// connection, so these run at every open.
constexpr std::string_view pragmas =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = NORMAL;"
    "PRAGMA foreign_keys = ON;";

// IF NOT EXISTS leaves an existing table as it is, so a column added to this text would not reach
// older files. That is why raw_text has a step of its own. The second index covers only rows whose
// synced_at is NULL.
constexpr std::string_view schema =
    "CREATE TABLE IF NOT EXISTS transcriptions ("
    "  id TEXT PRIMARY KEY,"
    "  text TEXT NOT NULL,"
    "  duration_ms INTEGER,"
    "  language TEXT,"
    "  app_context TEXT,"
    "  created_at TEXT NOT NULL,"
    "  synced_at TEXT"
    ");"
    "CREATE INDEX IF NOT EXISTS transcriptions_created_idx ON transcriptions (created_at DESC);"
    "CREATE INDEX IF NOT EXISTS transcriptions_unsynced_idx ON transcriptions (synced_at)"
    "  WHERE synced_at IS NULL;";

// SQLite's ADD COLUMN fails if the column is already there, so the table is inspected first. The
// table must exist by now, or the ALTER would fail.
std::expected<void, std::string> add_raw_text_column(Connection& connection) {
  auto probe = connection.prepare("SELECT 1 FROM pragma_table_info('transcriptions') WHERE name = 'raw_text'");
  if (!probe) return step_failed("failed to inspect history schema: ", probe.error());
  auto row = probe->step();
  if (!row) return step_failed("failed to inspect history schema: ", row.error());
  if (*row == Statement::Step::row) return {};
  if (auto added = connection.execute("ALTER TABLE transcriptions ADD COLUMN raw_text TEXT"); !added) {
    return step_failed("failed to add raw_text column: ", added.error());
  }
  return {};
}

}  // namespace

std::expected<Connection, std::string> open_history_db(const std::filesystem::path& path) {
  auto connection = Connection::open(path);
  if (!connection) return step_failed("failed to open sqlite db: ", connection.error());
  // Set first, so that the statements below wait up to 5000 ms for a lock held by another
  // connection.
  if (auto done = connection->set_busy_timeout(5000); !done) {
    return step_failed("failed to set busy_timeout: ", done.error());
  }
  if (auto done = connection->execute(pragmas); !done) {
    return step_failed("failed to set sqlite pragmas: ", done.error());
  }
  if (auto done = connection->execute(schema); !done) {
    return step_failed("failed to migrate history schema: ", done.error());
  }
  if (auto done = add_raw_text_column(*connection); !done) return std::unexpected(done.error());
  return connection;
}

}  // namespace ulo::db
