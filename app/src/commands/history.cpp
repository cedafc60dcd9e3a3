#include "commands/history.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>

#include "commands/history_update.hpp"
#include "startup/app_state.hpp"
#include "ulo/db/history.hpp"
#include "ulo/stats/usage_stats.hpp"

namespace ulo::app {
namespace {

constexpr std::uint64_t default_list_limit = 50;
constexpr std::uint64_t max_list_limit = 500;

// Database failures reach the page as internal errors carrying the step's message.
template <typename T>
Result<T> internal(std::expected<T, std::string> outcome) {
  if (!outcome) return fail(ErrorKind::internal, std::move(outcome.error()));
  return std::move(*outcome);
}

std::int64_t as_sql_integer(std::uint64_t value) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

Json entries_json(const std::vector<db::history::HistoryEntry>& entries) {
  Json list = Json::array();
  for (const auto& entry : entries) list.push_back(db::history::to_json(entry));
  return list;
}

Result<Json> history_list(const Args& args, AppState& state) {
  // A given 0 stays 0: the page asked for nothing.
  const auto limit = std::min(args.optional<std::uint64_t>("limit").value_or(default_list_limit), max_list_limit);
  const auto offset = args.optional<std::uint64_t>("offset").value_or(0);
  std::lock_guard lock(state.history.mutex);
  auto entries = internal(db::history::list(state.history.connection, as_sql_integer(limit), as_sql_integer(offset)));
  if (!entries) return std::unexpected(entries.error());
  return entries_json(*entries);
}

Result<Json> history_count(const Args&, AppState& state) {
  std::lock_guard lock(state.history.mutex);
  auto count = internal(db::history::count(state.history.connection));
  if (!count) return std::unexpected(count.error());
  return Json(*count);
}

Result<Json> history_get(const Args& args, AppState& state) {
  std::lock_guard lock(state.history.mutex);
  auto entry = internal(db::history::get(state.history.connection, args.get<std::string>("id")));
  if (!entry) return std::unexpected(entry.error());
  return *entry ? db::history::to_json(**entry) : Json(nullptr);
}

Result<Json> history_record(const Args& args, AppState& state) {
  const db::history::NewHistoryEntry entry{.text = args.get<std::string>("text"),
                                           .raw_text = std::nullopt,
                                           .duration_ms = args.optional<std::int64_t>("durationMs"),
                                           .language = args.optional<std::string>("language"),
                                           .app_context = args.optional<std::string>("appContext")};
  std::lock_guard lock(state.history.mutex);
  auto stored = internal(db::history::insert(state.history.connection, entry));
  if (!stored) return std::unexpected(stored.error());
  return db::history::to_json(*stored);
}

Result<Json> history_delete(const Args& args, AppState& state) {
  std::lock_guard lock(state.history.mutex);
  auto removed = internal(db::history::remove(state.history.connection, args.get<std::string>("id")));
  if (!removed) return std::unexpected(removed.error());
  return Json(*removed);
}

Result<Json> history_clear(const Args&, AppState& state) {
  std::lock_guard lock(state.history.mutex);
  auto cleared = internal(db::history::clear(state.history.connection));
  if (!cleared) return std::unexpected(cleared.error());
  return Json(static_cast<std::uint64_t>(*cleared));
}

Result<Json> history_stats(const Args&, AppState& state) {
  const auto zone = stats::machine_zone();
  std::lock_guard lock(state.history.mutex);
  auto computed =
      internal(stats::compute_usage_stats(state.history.connection, *zone, std::chrono::system_clock::now()));
  if (!computed) return std::unexpected(computed.error());
  return stats::to_json(*computed);
}

}  // namespace

void register_history_commands(CommandRouter& router) {
  router.add("history_list", {arg::optional_unsigned("limit"), arg::optional_unsigned("offset")}, history_list);
  router.add("history_count", {}, history_count);
  router.add("history_get", {arg::text("id")}, history_get);
  router.add("history_record",
             {arg::text("text"), arg::optional_integer("durationMs"), arg::optional_text("language"),
              arg::optional_text("appContext")},
             history_record);
  router.add("history_update", {arg::text("id"), arg::text("text")},
             [](const Args& args, AppState& state) -> Result<Json> {
               return update_history_entry(state, args.get<std::string>("id"), args.get<std::string>("text"));
             });
  router.add("history_delete", {arg::text("id")}, history_delete);
  router.add("history_clear", {}, history_clear);
  router.add("history_stats", {}, history_stats);
}

}  // namespace ulo::app
