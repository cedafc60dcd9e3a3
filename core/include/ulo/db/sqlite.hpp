#pragma once
// A thin RAII layer over the SQLite C API: a connection, prepared statements
// with numbered parameters, and errors as values carrying SQLite's own text.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ulo::db {

class Statement;

// A failed statement's error prefixed with what was being done, e.g.
// step_failed("failed to insert history entry: ", error).
std::unexpected<std::string> step_failed(std::string_view step, std::string_view error);

class Connection {
 public:
  // Opens (creating if absent) the file for reading and writing; the file and
  // its -wal and -shm companions are readable by their owner only.
  static std::expected<Connection, std::string> open(const std::filesystem::path& path);

  std::expected<void, std::string> set_busy_timeout(int milliseconds);
  // Runs one or more statements with no parameters and no result rows.
  std::expected<void, std::string> execute(std::string_view sql);
  std::expected<Statement, std::string> prepare(std::string_view sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  sqlite3* handle() const { return handle_.get(); }

 private:
  struct Close {
    void operator()(sqlite3* handle) const;
  };
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  std::unique_ptr<sqlite3, Close> handle_;
};

class Statement {
 public:
  enum class Step { row, done };
  enum class Type { integer, real, text, blob, null };

  // Parameters are numbered from 1.
  std::expected<void, std::string> bind(int index, std::string_view text);
  std::expected<void, std::string> bind(int index, std::int64_t number);
  std::expected<void, std::string> bind_null(int index);
  std::expected<void, std::string> bind(int index, const std::optional<std::string>& text);
  std::expected<void, std::string> bind(int index, const std::optional<std::int64_t>& number);

  std::expected<Step, std::string> step();
  std::expected<void, std::string> reset();

  Type type(int column) const;
  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  // Valid until the next step or reset of this statement.
  std::string_view text_view(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  Statement(sqlite3* connection, sqlite3_stmt* statement) : connection_(connection), statement_(statement) {}
  std::expected<void, std::string> check_bind(int code);
  sqlite3* connection_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

}  // namespace ulo::db
