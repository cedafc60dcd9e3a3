/*
 * Formats log lines with key=value fields and sends them to a coloured stdout sink, filtered by
 * target. Options come from the environment, install() parses them into a Filter and publishes it
 * together with an spdlog logger as one immutable object, and write() takes a snapshot of that
 * object for each message. Until install() has succeeded, write() drops everything. Installing
 * again swaps the object, while writers already holding the old one finish with it.
 */
#include "ulo/log.hpp"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace ulo::log {
namespace {

std::optional<Level> level_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Level>, 7> names{{
      {"trace", Level::trace},
      {"debug", Level::debug},
      {"info", Level::info},
      {"warn", Level::warn},
      {"warning", Level::warn},
      {"error", Level::error},
      {"off", Level::off},
  }};
  for (const auto& [text, level] : names) {
    // The size test must come first, because std::equal reads as many characters from `name` as
    // `text` has. Only the input is lowercased, so the table entries must stay lowercase.
    if (text.size() == name.size() &&
        std::equal(text.begin(), text.end(), name.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
      return level;
    }
  }
  return std::nullopt;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::trace: return spdlog::level::trace;
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warn: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
    case Level::off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

void append_field(std::string& line, const Field& field) {
  line += ' ';
  line += field.name;
  line += '=';
  // Unquoted values go in verbatim. Quoted ones are escaped so that a line break or quote inside a
  // value cannot split the line or end the field early.
  if (!field.quoted) {
    line += field.value;
    return;
  }
  line += '"';
  for (char c : field.value) {
    switch (c) {
      case '"': line += "\\\""; break;
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      default: line += c;
    }
  }
  line += '"';
}

struct Logger {
  std::shared_ptr<spdlog::logger> sink_logger;
  Filter filter;
};

// Guards the `current` pointer only; the Logger it points to is const and is used without the
// lock.
std::shared_mutex logger_mutex;
std::shared_ptr<const Logger> current;

// Returns a copy of the pointer, so the lock is released before any formatting or output and the
// Logger stays alive for the caller.
std::shared_ptr<const Logger> current_logger() {
  std::shared_lock lock(logger_mutex);
  return current;
}

}  // namespace

std::expected<Filter, std::string> Filter::parse(std::string_view directives) {
  Filter filter;
  while (!directives.empty()) {
    const auto comma = directives.find(',');
    const auto item = trim(directives.substr(0, comma));
    // Advance before looking at the item, so that the `continue` for an empty one, as in
    // `info,,net=warn`, cannot loop forever.
    directives = comma == std::string_view::npos ? std::string_view{} : directives.substr(comma + 1);
    if (item.empty()) continue;
    const auto equals = item.find('=');
    if (equals == std::string_view::npos) {
      // A bare word is either a level or a target enabled at every level.
      if (auto level = level_named(item)) {
        filter.default_level_ = *level;
      } else {
        filter.directives_.push_back({std::string(item), Level::trace});
      }
      continue;
    }
    const auto level = level_named(trim(item.substr(equals + 1)));
    if (!level) return std::unexpected(fmt::format("unknown log level in directive `{}`", item));
    filter.directives_.push_back({std::string(trim(item.substr(0, equals))), *level});
  }
  return filter;
}

// The longest matching prefix wins, and `>=` lets a later directive override an earlier one of
// equal length. With `net=warn,net::http=debug`, target `net::http::client` gets debug and
// `net::dns` gets warn. Matching is by plain characters, so `net` also covers `network`.
Level Filter::level_for(std::string_view target) const {
  Level level = default_level_;
  std::size_t best = 0;
  for (const auto& directive : directives_) {
    if (target.starts_with(directive.target) && directive.target.size() >= best) {
      best = directive.target.size();
      level = directive.level;
    }
  }
  return level;
}

Options options_from_environment() {
  Options options;
  if (const char* directives = std::getenv("SPDLOG_LEVEL"); directives && *directives) {
    options.directives = directives;
  }
  options.colour = std::getenv("NO_COLOR") == nullptr;
  return options;
}

std::expected<void, std::string> install(const Options& options) {
  // A typo in SPDLOG_LEVEL is reported once the logger exists, not fatal.
  auto filter = Filter::parse(options.directives);
  // Keep the parse error now, since the next line overwrites `filter` with the default one.
  const auto refused = filter ? std::optional<std::string>() : filter.error();
  if (!filter) filter = Filter::parse(Options{}.directives);
  try {
    auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(
        options.colour ? spdlog::color_mode::automatic : spdlog::color_mode::never);
    auto sink_logger = std::make_shared<spdlog::logger>("ulo-voice", sink);
    sink_logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %v", spdlog::pattern_time_type::utc);
    // spdlog lets everything through, leaving the decision to Filter in write().
    sink_logger->set_level(spdlog::level::trace);
    sink_logger->flush_on(spdlog::level::trace);
    auto logger = std::make_shared<const Logger>(Logger{std::move(sink_logger), std::move(*filter)});
    std::unique_lock lock(logger_mutex);
    current = std::move(logger);
  } catch (const std::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  // By now the exclusive lock has gone out of scope; write() takes the same mutex in shared mode
  // and would deadlock if it were still held.
  if (refused) {
    write(Level::warn, "ulo_voice::log", "ignoring SPDLOG_LEVEL, using the default filter",
          {{"directives", options.directives}, {"error", *refused}});
  }
  return {};
}

void write(Level level, std::string_view target, std::string_view message, Fields fields) {
  const auto logger = current_logger();
  // Level::off silences a target as a threshold and is never a valid level for a message. The `<`
  // relies on Level being declared from least to most severe.
  if (!logger || level == Level::off || level < logger->filter.level_for(target)) return;
  std::string line;
  line.reserve(target.size() + message.size() + 32);
  line += target;
  line += ": ";
  line += message;
  for (const auto& field : fields) append_field(line, field);
  try {
    // The line is passed as an argument, not as the format string, so braces in a message are
    // printed as they are.
    logger->sink_logger->log(to_spdlog(level), "{}", line);
  } catch (...) {
    // A log line that cannot be written is dropped; logging never fails a caller.
  }
}

}  // namespace ulo::log
