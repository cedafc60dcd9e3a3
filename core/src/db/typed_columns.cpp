/*
 * Reads result columns only after comparing the storage class SQLite reports with the expected
 * one. The readers return the value, or a message from wrong_type that gives the type found, the
 * column index and the column name. The name is used only in that message; the index alone selects
 * the column.
 */
#include "typed_columns.hpp"

#include <fmt/format.h>

namespace ulo::db::columns {
namespace {

std::string_view type_name(Statement::Type type) {
  switch (type) {
    case Statement::Type::integer: return "Integer";
    case Statement::Type::real: return "Real";
    case Statement::Type::text: return "Text";
    case Statement::Type::blob: return "Blob";
    case Statement::Type::null: return "Null";
  }
  // Reached only by a value outside the enumerators above.
  return "Unknown";
}

// The finished message looks like "Invalid column type Null at index: 1, name: text".
std::unexpected<std::string> wrong_type(const Statement& row, int column, std::string_view name) {
  return std::unexpected(
      fmt::format("Invalid column type {} at index: {}, name: {}", type_name(row.type(column)), column, name));
}

}  // namespace

std::expected<void, std::string> check(const Statement& row, int column, std::string_view name,
                                       Statement::Type expected, Nullable nullable) {
  const auto type = row.type(column);
  if (type == expected || (nullable == Nullable::yes && type == Statement::Type::null)) return {};
  return wrong_type(row, column, name);
}

std::expected<std::string, std::string> text(const Statement& row, int column, std::string_view name) {
  // The check must come first, because Statement::text would turn a number into its digits and
  // NULL into an empty string.
  if (auto checked = check(row, column, name, Statement::Type::text, Nullable::no); !checked) {
    return std::unexpected(checked.error());
  }
  return row.text(column);
}

std::expected<std::optional<std::string>, std::string> optional_text(const Statement& row, int column,
                                                                     std::string_view name) {
  // NULL is settled here, so the strict check in text sees only other types.
  if (row.type(column) == Statement::Type::null) return std::nullopt;
  return text(row, column, name);
}

std::expected<std::optional<std::int64_t>, std::string> optional_integer(const Statement& row, int column,
                                                                         std::string_view name) {
  switch (row.type(column)) {
    case Statement::Type::null: return std::nullopt;
    // A stored 0 stays a value and is not mixed up with NULL.
    case Statement::Type::integer: return row.integer(column);
    default: return wrong_type(row, column, name);
  }
}

}  // namespace ulo::db::columns
