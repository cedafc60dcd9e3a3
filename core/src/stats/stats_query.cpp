/*
 * Feeds the stored transcriptions to a UsageStatsBuilder one row at a time and returns the figures
 * it computes once the rows run out. add_row checks the column types before it reads any value. A
 * database error or a column of the wrong type ends the whole computation with a message, so no
 * partial figures are returned.
 */
#include "../db/typed_columns.hpp"
#include "ulo/stats/usage_stats.hpp"

namespace ulo::stats {
namespace {

constexpr std::string_view read_step = "failed to read stats rows: ";

// Adds the current row; the texts are read in place, without copies.
std::expected<void, std::string> add_row(const db::Statement& row, UsageStatsBuilder& builder) {
  using db::Statement;
  using db::columns::Nullable;
  // The column indexes follow the SELECT in compute_usage_stats, so the two must change together.
  // Column 2 is missing here because optional_integer handles it below.
  for (auto checked : {db::columns::check(row, 0, "text", Statement::Type::text, Nullable::no),
                       db::columns::check(row, 1, "raw_text", Statement::Type::text, Nullable::yes),
                       db::columns::check(row, 3, "app_context", Statement::Type::text, Nullable::yes),
                       db::columns::check(row, 4, "created_at", Statement::Type::text, Nullable::no)}) {
    if (!checked) return checked;
  }
  auto duration = db::columns::optional_integer(row, 2, "duration_ms");
  if (!duration) return std::unexpected(duration.error());
  const auto optional_view = [&row](int column) -> std::optional<std::string_view> {
    if (row.is_null(column)) return std::nullopt;
    return row.text_view(column);
  };
  builder.add({.text = row.text_view(0),
               .raw_text = optional_view(1),
               .duration_ms = *duration,
               .app_context = optional_view(3),
               .created_at = row.text_view(4)});
  return {};
}

}  // namespace

std::expected<UsageStats, std::string> compute_usage_stats(db::Connection& connection, const LocalZone& zone,
                                                           std::chrono::system_clock::time_point now) {
  auto statement =
      connection.prepare("SELECT text, raw_text, duration_ms, app_context, created_at FROM transcriptions");
  if (!statement) return db::step_failed("failed to prepare stats query: ", statement.error());
  UsageStatsBuilder builder(zone);
  // `first` separates a query that fails on its first step from one that breaks off later. An
  // empty table is no error: the loop ends at once and finish works on an empty builder.
  for (bool first = true;; first = false) {
    auto row = statement->step();
    if (!row) return db::step_failed(first ? "failed to query stats: " : read_step, row.error());
    if (*row == db::Statement::Step::done) break;
    // The row is handed over before the next step, because the builder receives views into the
    // statement.
    if (auto added = add_row(*statement, builder); !added) return db::step_failed(read_step, added.error());
  }
  return builder.finish(now);
}

}  // namespace ulo::stats
