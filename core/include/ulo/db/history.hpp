#pragma once
// The history database: file, schema and upgrade, and the operations on the
// `transcriptions` table. Every function expects the caller to hold the
// database mutex; errors are texts that name the failed step followed by
// SQLite's own message.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulo/db/sqlite.hpp"
#include "ulo/db/timestamp.hpp"

namespace ulo::db {

// Opens or creates the database and brings its schema up to date. The error
// names the failed step ("failed to open sqlite db: ...").
std::expected<Connection, std::string> open_history_db(const std::filesystem::path& path);

namespace history {

// One stored dictation as the pages see it (raw text and sync time stay inside).
struct HistoryEntry {
  std::string id;
  std::string text;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> language;
  std::optional<std::string> app_context;
  Timestamp created_at;
  bool operator==(const HistoryEntry&) const = default;
};

struct NewHistoryEntry {
  std::string text;
  std::optional<std::string> raw_text = std::nullopt;
  std::optional<std::int64_t> duration_ms = std::nullopt;
  std::optional<std::string> language = std::nullopt;
  std::optional<std::string> app_context = std::nullopt;
};

// {id, text, durationMs, language, appContext, createdAt ("...Z")}
nlohmann::ordered_json to_json(const HistoryEntry& entry);

// Stores a new row with a fresh random id, stamped with the current time.
std::expected<HistoryEntry, std::string> insert(Connection& connection, const NewHistoryEntry& entry);
// The same, stamped with `now` (tests pin the clock with it).
std::expected<HistoryEntry, std::string> insert(Connection& connection, const NewHistoryEntry& entry, Timestamp now);

std::expected<std::optional<HistoryEntry>, std::string> get(Connection& connection, std::string_view id);
// Newest first; rows with an empty text are left out.
std::expected<std::vector<HistoryEntry>, std::string> list(Connection& connection, std::int64_t limit,
                                                           std::int64_t offset);
// Every row, empty texts included.
std::expected<std::int64_t, std::string> count(Connection& connection);
// True when a row was deleted.
std::expected<bool, std::string> remove(Connection& connection, std::string_view id);
// The number of rows deleted.
std::expected<std::int64_t, std::string> clear(Connection& connection);
// Replaces the text and forgets the sync time; returns the number of rows changed.
std::expected<std::int64_t, std::string> update_text(Connection& connection, std::string_view id,
                                                     std::string_view text);
// Up to `limit` of the newest non-empty texts, newest first.
std::expected<std::vector<std::string>, std::string> recent_texts(Connection& connection, std::int64_t limit);

}  // namespace history
}  // namespace ulo::db
