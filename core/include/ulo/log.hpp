#pragma once
// Structured logging: every event has a level, a target (the emitting module),
// a message and named fields. Lines go to standard output through spdlog.
//
//   log::info("ulo_voice::startup", "resolved app paths", {{"paths", text}});

#include <concepts>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace ulo::log {

enum class Level { trace, debug, info, warn, error, off };

struct Field {
  template <typename T>
    requires std::convertible_to<T, std::string_view>
  Field(std::string_view field_name, const T& text)
      : name(field_name), value(std::string_view(text)), quoted(true) {}
  Field(std::string_view field_name, const std::filesystem::path& path)
      : name(field_name), value(path.string()), quoted(true) {}
  template <typename T>
    requires(std::integral<T> || std::floating_point<T>)
  Field(std::string_view field_name, T number)
      : name(field_name), value(fmt::format("{}", number)), quoted(false) {}

  std::string_view name;
  std::string value;
  bool quoted;
};

using Fields = std::initializer_list<Field>;

// A filter built from directives such as "info" or "warn,ulo_voice::bridge=debug":
// a bare level sets the default, "target=level" sets the level of every target
// that starts with that prefix (the longest prefix wins).
class Filter {
 public:
  static std::expected<Filter, std::string> parse(std::string_view directives);
  Level level_for(std::string_view target) const;

 private:
  struct Directive {
    std::string target;
    Level level;
  };
  Level default_level_ = Level::info;
  std::vector<Directive> directives_;
};

struct Options {
  std::string directives = "info";  // SPDLOG_LEVEL when set
  bool colour = true;               // off when NO_COLOR is set
};

// Reads SPDLOG_LEVEL and NO_COLOR.
Options options_from_environment();

// Installs the process-wide logger. Unparsable directives are reported as a
// warning and the default filter is used instead.
std::expected<void, std::string> install(const Options& options);

void write(Level level, std::string_view target, std::string_view message, Fields fields);

inline void error(std::string_view target, std::string_view message, Fields fields = {}) {
  write(Level::error, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, Fields fields = {}) {
  write(Level::warn, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, Fields fields = {}) {
  write(Level::info, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, Fields fields = {}) {
  write(Level::debug, target, message, fields);
}

}  // namespace ulo::log
