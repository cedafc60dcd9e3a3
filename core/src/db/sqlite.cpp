/*
 * Wraps the SQLite C API so that failures come back as a message in std::expected instead of a
 * result code. Connection::open sets the file modes, opens the database and returns the owner of
 * the handle; prepare then makes a Statement, which is bound, stepped, and read column by column
 * while it stands on a row. Bind indexes start at 1 and column indexes at 0. A Statement also
 * keeps the raw connection handle, which it needs to fetch error messages.
 */
#include "ulo/db/sqlite.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulo::db {
namespace {

// The connection's message is more specific than the generic text for the code, but it describes
// the latest call, so it must be read before another call on that connection. The generic text
// serves when there is no handle.
std::string error_text(sqlite3* connection, int code) {
  if (connection != nullptr) return sqlite3_errmsg(connection);
  return sqlite3_errstr(code);
}

// The file is created private before SQLite opens it (SQLite would create it
// 0644, and gives its -wal and -shm files the main file's mode); files left
// readable by an older version are made private too.
std::expected<void, std::string> make_private(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
  // The mode given to open applies only when the file is created, so an existing file needs this
  // call.
  const int changed = ::fchmod(fd, 0600);
  // Saved because close may overwrite errno before the message is built.
  const int error = errno;
  ::close(fd);
  if (changed != 0) return std::unexpected(path.string() + ": " + std::strerror(error));
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const auto companion_path = path.string() + companion;
    // A companion file that does not exist is fine, since SQLite creates these only when it needs
    // them.
    if (::chmod(companion_path.c_str(), 0600) != 0 && errno != ENOENT) {
      return std::unexpected(companion_path + ": " + std::strerror(errno));
    }
  }
  return {};
}

}  // namespace

// Joins the two parts as they are, so `step` must bring its own ": ". The result converts to
// std::expected with any value type, which lets callers return it directly.
std::unexpected<std::string> step_failed(std::string_view step, std::string_view error) {
  std::string message(step);
  message += error;
  return std::unexpected(std::move(message));
}

// Unlike sqlite3_close, the v2 call accepts a connection with unfinalized statements and puts off
// the real close until they are gone, so a Statement may be destroyed after its Connection.
void Connection::Close::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

std::expected<Connection, std::string> Connection::open(const std::filesystem::path& path) {
  if (auto made = make_private(path); !made) return std::unexpected(made.error());
  sqlite3* handle = nullptr;
  // NOMUTEX turns off SQLite's own locking for this connection, so two threads must not use it at
  // the same time.
  const int code = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can return a handle even when opening fails, so it gets its owner before the code is
  // checked and is closed on both paths.
  Connection connection(handle);
  if (code != SQLITE_OK) return std::unexpected(error_text(handle, code));
  sqlite3_extended_result_codes(handle, 1);
  return connection;
}

std::expected<void, std::string> Connection::set_busy_timeout(int milliseconds) {
  const int code = sqlite3_busy_timeout(handle(), milliseconds);
  if (code != SQLITE_OK) return std::unexpected(error_text(handle(), code));
  return {};
}

// Runs all statements in the text, in order, and stops at the first that fails. The ones before it
// stay applied unless the text opened a transaction.
std::expected<void, std::string> Connection::execute(std::string_view sql) {
  // sqlite3_exec needs a terminating null, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) return {};
  std::string error = message != nullptr ? message : sqlite3_errstr(code);
  // SQLite allocated the message, so it is released here, after the copy. Freeing null does
  // nothing.
  sqlite3_free(message);
  return std::unexpected(error);
}

// Compiles only the first statement in the text, because the pointer to the rest is not asked for.
// Use execute for several statements. The length is passed along, so no terminating null is
// needed.
std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int code =
      sqlite3_prepare_v2(handle(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return std::unexpected(error_text(handle(), code));
  }
  return Statement(handle(), statement);
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle()); }

std::expected<void, std::string> Statement::check_bind(int code) {
  if (code != SQLITE_OK) return std::unexpected(error_text(connection_, code));
  return {};
}

std::expected<void, std::string> Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller's buffer need not
  // outlive this call.
  return check_bind(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8));
}

std::expected<void, std::string> Statement::bind(int index, std::int64_t number) {
  return check_bind(sqlite3_bind_int64(statement_.get(), index, number));
}

std::expected<void, std::string> Statement::bind_null(int index) {
  return check_bind(sqlite3_bind_null(statement_.get(), index));
}

std::expected<void, std::string> Statement::bind(int index, const std::optional<std::string>& text) {
  // The explicit string_view picks the text overload; a plain std::string would match the optional
  // overload equally well and be ambiguous.
  return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

std::expected<void, std::string> Statement::bind(int index, const std::optional<std::int64_t>& number) {
  return number ? bind(index, *number) : bind_null(index);
}

std::expected<Statement::Step, std::string> Statement::step() {
  const int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return Step::row;
  if (code == SQLITE_DONE) return Step::done;
  // A busy database and a broken constraint both end up here, so only row and done count as
  // success.
  return std::unexpected(error_text(connection_, code));
}

// sqlite3_reset repeats the error of the last step, so a failure here can mean that the earlier
// run failed. The bindings are cleared either way, and parameters not bound again are NULL.
std::expected<void, std::string> Statement::reset() {
  const int code = sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
  if (code != SQLITE_OK) return std::unexpected(error_text(connection_, code));
  return {};
}

Statement::Type Statement::type(int column) const {
  switch (sqlite3_column_type(statement_.get(), column)) {
    case SQLITE_INTEGER: return Type::integer;
    case SQLITE_FLOAT: return Type::real;
    case SQLITE_TEXT: return Type::text;
    case SQLITE_BLOB: return Type::blob;
    default: return Type::null;
  }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL; }

// NULL reads as 0 here; optional_integer keeps the two apart.
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::string Statement::text(int column) const {
  // The text must be fetched before its size, because fetching may convert the value and change
  // the byte count. Using the size also keeps embedded null characters.
  const auto* bytes = sqlite3_column_text(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), size);
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize, or when
// the column is converted to another type. Use text to keep the value longer.
std::string_view Statement::text_view(int column) const {
  const auto* bytes = sqlite3_column_text(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return bytes == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(bytes), size);
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (is_null(column)) return std::nullopt;
  return integer(column);
}

}  // namespace ulo::db
