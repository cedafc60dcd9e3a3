#include "commands/history.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>

#include "commands/history_update.hpp"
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

Result<Json> history_list(const Args& args, const HistoryContext& context) {
  // A given 0 stays 0: the page asked for nothing.
  const auto limit = std::min(args.optional<std::uint64_t>("limit").value_or(default_list_limit), max_list_limit);
  const auto offset = args.optional<std::uint64_t>("offset").value_or(0);
  std::lock_guard lock(context.history.mutex);
  auto entries = internal(db::history::list(context.history.connection, as_sql_integer(limit), as_sql_integer(offset)));
  if (!entries) return std::unexpected(entries.error());
  return entries_json(*entries);
}

Result<Json> history_count(const Args&, const HistoryContext& context) {
  std::lock_guard lock(context.history.mutex);
  auto count = internal(db::history::count(context.history.connection));
  if (!count) return std::unexpected(count.error());
  return Json(*count);
}

Result<Json> history_get(const Args& args, const HistoryContext& context) {
  std::lock_guard lock(context.history.mutex);
  auto entry = internal(db::history::get(context.history.connection, args.get<std::string>("id")));
  if (!entry) return std::unexpected(entry.error());
  return *entry ? db::history::to_json(**entry) : Json(nullptr);
}

Result<Json> history_record(const Args& args, const HistoryContext& context) {
  const db::history::NewHistoryEntry entry{.text = args.get<std::string>("text"),
                                           .raw_text = std::nullopt,
                                           .duration_ms = args.optional<std::int64_t>("durationMs"),
                                           .language = args.optional<std::string>("language"),
                                           .app_context = args.optional<std::string>("appContext")};
  std::lock_guard lock(context.history.mutex);
  auto stored = internal(db::history::insert(context.history.connection, entry));
  if (!stored) return std::unexpected(stored.error());
  return db::history::to_json(*stored);
}

Result<Json> history_delete(const Args& args, const HistoryContext& context) {
  std::lock_guard lock(context.history.mutex);
  auto removed = internal(db::history::remove(context.history.connection, args.get<std::string>("id")));
  if (!removed) return std::unexpected(removed.error());
  return Json(*removed);
}

Result<Json> history_clear(const Args&, const HistoryContext& context) {
  std::lock_guard lock(context.history.mutex);
  auto cleared = internal(db::history::clear(context.history.connection));
  if (!cleared) return std::unexpected(cleared.error());
  return Json(static_cast<std::uint64_t>(*cleared));
}

Result<Json> history_stats(const Args&, const HistoryContext& context) {
  const auto zone = stats::machine_zone();
  std::lock_guard lock(context.history.mutex);
  auto computed =
      internal(stats::compute_usage_stats(context.history.connection, *zone, std::chrono::system_clock::now()));
  if (!computed) return std::unexpected(computed.error());
  return stats::to_json(*computed);
}

}  // namespace

void register_history_commands(CommandRouter& router, HistoryContext context) {
  router.add("history_list", {arg::optional_unsigned("limit"), arg::optional_unsigned("offset")},
             with(context, history_list));
  router.add("history_count", {}, with(context, history_count));
  router.add("history_get", {arg::text("id")}, with(context, history_get));
  router.add("history_record",
             {arg::text("text"), arg::optional_integer("durationMs"), arg::optional_text("language"),
              arg::optional_text("appContext")},
             with(context, history_record));
  router.add("history_update", {arg::text("id"), arg::text("text")},
             [context](const Args& args) -> Result<Json> {
               return update_history_entry(context.history, context.settings, args.get<std::string>("id"),
                                           args.get<std::string>("text"));
             });
  router.add("history_delete", {arg::text("id")}, with(context, history_delete));
  router.add("history_clear", {}, with(context, history_clear));
  router.add("history_stats", {}, with(context, history_stats));
}

}  // namespace ulo::app
