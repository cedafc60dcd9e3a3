/*
 * Reads and writes the rows of the transcriptions table through the Connection passed in, and
 * turns an entry into JSON. The database functions prepare a statement, bind its values, step it,
 * and return the first failure as text that starts with the step that failed. Full entries are
 * read through decode_entry, which depends on the column order in select_columns. No state is kept
 * between calls, but the table and its raw_text column must already exist, as open_history_db
 * arranges.
 */
#include <utility>

#include "typed_columns.hpp"
#include "ulo/db/history.hpp"
#include "ulo/uuid.hpp"

namespace ulo::db::history {
namespace {

// The order here fixes the indexes 0 to 5 that decode_entry reads, so the two must change
// together. The trailing space separates the list from the FROM clause that get and list append.
constexpr std::string_view select_columns = "SELECT id, text, duration_ms, language, app_context, created_at ";

// The statement must be standing on a row. Columns are checked one at a time and the first
// mismatch ends the read, so no half-filled entry gets out. NULL becomes an empty optional for
// duration_ms, language and app_context, and is an error in the other three.
std::expected<HistoryEntry, std::string> decode_entry(const Statement& row) {
  auto id = columns::text(row, 0, "id");
  if (!id) return std::unexpected(id.error());
  auto text = columns::text(row, 1, "text");
  if (!text) return std::unexpected(text.error());
  auto duration = columns::optional_integer(row, 2, "duration_ms");
  if (!duration) return std::unexpected(duration.error());
  auto language = columns::optional_text(row, 3, "language");
  if (!language) return std::unexpected(language.error());
  auto app_context = columns::optional_text(row, 4, "app_context");
  if (!app_context) return std::unexpected(app_context.error());
  auto created_text = columns::text(row, 5, "created_at");
  if (!created_text) return std::unexpected(created_text.error());
  // SQLite holds this column as plain text, so its form is only checked here, when the row is
  // read.
  const auto created_at = parse_rfc3339(*created_text);
  if (!created_at) return std::unexpected("invalid created_at time stamp \"" + *created_text + "\"");
  return HistoryEntry{std::move(*id),         std::move(*text),        *duration,
                      std::move(*language),   std::move(*app_context), *created_at};
}

// Runs a statement that returns no rows and reports the rows it changed.
std::expected<std::int64_t, std::string> run_change(Connection& connection, std::string_view sql,
                                                    std::string_view step, std::optional<std::string_view> id) {
  auto statement = connection.prepare(sql);
  if (!statement) return step_failed(step, statement.error());
  // clear passes no id because its SQL has no ?1, and binding index 1 there would fail as out of
  // range.
  if (id) {
    if (auto bound = statement->bind(1, *id); !bound) return step_failed(step, bound.error());
  }
  if (auto done = statement->step(); !done) return step_failed(step, done.error());
  // Read the count before another INSERT, UPDATE or DELETE runs on this connection, since that
  // would replace it.
  return connection.changes();
}

}  // namespace

nlohmann::ordered_json to_json(const HistoryEntry& entry) {
  // The declared return type lets both branches yield JSON, either the value or null. An absent
  // field therefore keeps its key in the output.
  auto optional = [](const auto& value) -> nlohmann::ordered_json {
    if (value) return *value;
    return nullptr;
  };
  nlohmann::ordered_json json;
  json["id"] = entry.id;
  json["text"] = entry.text;
  json["durationMs"] = optional(entry.duration_ms);
  json["language"] = optional(entry.language);
  json["appContext"] = optional(entry.app_context);
  json["createdAt"] = page_timestamp(entry.created_at);
  return json;
}

std::expected<HistoryEntry, std::string> insert(Connection& connection, const NewHistoryEntry& entry) {
  return insert(connection, entry, std::chrono::system_clock::now());
}

std::expected<HistoryEntry, std::string> insert(Connection& connection, const NewHistoryEntry& entry,
                                                Timestamp now) {
  constexpr std::string_view step = "failed to insert history entry: ";
  auto id = random_uuid_v4();
  if (!id) return step_failed(step, id.error());
  auto statement = connection.prepare(
      "INSERT INTO transcriptions (id, text, raw_text, duration_ms, language, app_context, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!statement) return step_failed(step, statement.error());
  const std::string created_at = stored_timestamp(now);
  // All seven binds run in order while the list is built, and the loop then reports the first one
  // that failed. The indexes must follow the column order of the INSERT above.
  for (auto bound : {statement->bind(1, std::string_view(*id)), statement->bind(2, std::string_view(entry.text)),
                     statement->bind(3, entry.raw_text), statement->bind(4, entry.duration_ms),
                     statement->bind(5, entry.language), statement->bind(6, entry.app_context),
                     statement->bind(7, std::string_view(created_at))}) {
    if (!bound) return step_failed(step, bound.error());
  }
  if (auto done = statement->step(); !done) return step_failed(step, done.error());
  // Built from the input, not read back from the table. The stored text keeps the nanoseconds, so
  // a later get gives the same created_at. raw_text is written to the row but is not handed back,
  // and select_columns leaves it out too.
  return HistoryEntry{std::move(*id), entry.text, entry.duration_ms, entry.language, entry.app_context, now};
}

std::expected<std::optional<HistoryEntry>, std::string> get(Connection& connection, std::string_view id) {
  constexpr std::string_view fetch_step = "failed to fetch history entry: ";
  auto statement = connection.prepare(std::string(select_columns) + "FROM transcriptions WHERE id = ?1");
  if (!statement) return step_failed("failed to prepare history get: ", statement.error());
  if (auto bound = statement->bind(1, id); !bound) return step_failed(fetch_step, bound.error());
  auto row = statement->step();
  if (!row) return step_failed(fetch_step, row.error());
  // A missing id is a normal result, kept apart from an error by the empty inner optional. The id
  // is the primary key, so a single step is enough to find the row.
  if (*row == Statement::Step::done) return std::nullopt;
  auto entry = decode_entry(*statement);
  if (!entry) return step_failed(fetch_step, entry.error());
  return std::optional<HistoryEntry>(std::move(*entry));
}

std::expected<std::vector<HistoryEntry>, std::string> list(Connection& connection, std::int64_t limit,
                                                           std::int64_t offset) {
  constexpr std::string_view query_step = "failed to query history: ";
  constexpr std::string_view read_step = "failed to read history rows: ";
  // created_at is sorted as text, which matches time order for values from stored_timestamp: they
  // share one offset, and '+' sorts before '.' and the digits, so "05+00:00" comes before
  // "05.120+00:00". Rows with empty text are dropped before LIMIT and OFFSET are applied. SQLite
  // reads a negative limit as no limit.
  auto statement = connection.prepare(std::string(select_columns) +
                                      "FROM transcriptions WHERE text != '' ORDER BY created_at DESC "
                                      "LIMIT ?1 OFFSET ?2");
  if (!statement) return step_failed("failed to prepare history list: ", statement.error());
  if (auto bound = statement->bind(1, limit); !bound) return step_failed(query_step, bound.error());
  if (auto bound = statement->bind(2, offset); !bound) return step_failed(query_step, bound.error());
  std::vector<HistoryEntry> entries;
  while (true) {
    auto row = statement->step();
    if (!row) return step_failed(read_step, row.error());
    if (*row == Statement::Step::done) return entries;
    auto entry = decode_entry(*statement);
    // One unreadable row fails the whole call, and the entries gathered so far are discarded.
    if (!entry) return step_failed(read_step, entry.error());
    entries.push_back(std::move(*entry));
  }
}

// Rows with empty text are counted here, although list and recent_texts leave them out.
std::expected<std::int64_t, std::string> count(Connection& connection) {
  constexpr std::string_view step = "failed to count history: ";
  auto statement = connection.prepare("SELECT COUNT(*) FROM transcriptions");
  if (!statement) return step_failed(step, statement.error());
  auto row = statement->step();
  if (!row) return step_failed(step, row.error());
  if (*row != Statement::Step::row) return step_failed(step, "no row returned");
  // COUNT(*) gives an integer even for an empty table, where it is 0, so the column type is not
  // checked.
  return statement->integer(0);
}

std::expected<bool, std::string> remove(Connection& connection, std::string_view id) {
  auto changed =
      run_change(connection, "DELETE FROM transcriptions WHERE id = ?1", "failed to delete history entry: ", id);
  // run_change has already put the step in front of the message, so it is passed on unchanged.
  if (!changed) return std::unexpected(changed.error());
  // The id is the primary key, so the count is 0 or 1. False means that no such entry existed,
  // which is not an error.
  return *changed > 0;
}

std::expected<std::int64_t, std::string> clear(Connection& connection) {
  return run_change(connection, "DELETE FROM transcriptions", "failed to clear history: ", std::nullopt);
}

std::expected<std::int64_t, std::string> update_text(Connection& connection, std::string_view id,
                                                     std::string_view text) {
  constexpr std::string_view step = "failed to update history entry: ";
  // Setting synced_at to NULL puts the row back into the partial index of unsynced rows. raw_text
  // keeps its earlier value.
  auto statement = connection.prepare("UPDATE transcriptions SET text = ?1, synced_at = NULL WHERE id = ?2");
  if (!statement) return step_failed(step, statement.error());
  for (auto bound : {statement->bind(1, text), statement->bind(2, id)}) {
    if (!bound) return step_failed(step, bound.error());
  }
  if (auto done = statement->step(); !done) return step_failed(step, done.error());
  // Gives 0 when no row has this id. A matching row counts as 1 even if the new text equals the
  // old one.
  return connection.changes();
}

// Uses the same filter and order as list but selects only the text, so a wrongly typed value in
// another column cannot fail this call.
std::expected<std::vector<std::string>, std::string> recent_texts(Connection& connection, std::int64_t limit) {
  auto statement = connection.prepare(
      "SELECT text FROM transcriptions\n"
      "             WHERE text != ''\n"
      "             ORDER BY created_at DESC\n"
      "             LIMIT ?1");
  if (!statement) return step_failed("failed to prepare recent_texts: ", statement.error());
  if (auto bound = statement->bind(1, limit); !bound) return step_failed("failed to query recent_texts: ", bound.error());
  std::vector<std::string> texts;
  while (true) {
    auto row = statement->step();
    if (!row) return step_failed("failed to read recent_texts rows: ", row.error());
    if (*row == Statement::Step::done) return texts;
    auto text = columns::text(*statement, 0, "text");
    if (!text) return step_failed("failed to read recent_texts rows: ", text.error());
    texts.push_back(std::move(*text));
  }
}

}  // namespace ulo::db::history
