#pragma once
// Reading result columns with the type the schema promises. A value of another
// storage class is an error, so that a damaged row fails loudly instead of
// turning into an empty text or a zero.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ulo/db/sqlite.hpp"

namespace ulo::db::columns {

enum class Nullable { no, yes };

// Fails unless the column holds `expected` (or NULL when nullable).
std::expected<void, std::string> check(const Statement& row, int column, std::string_view name,
                                       Statement::Type expected, Nullable nullable);

std::expected<std::string, std::string> text(const Statement& row, int column, std::string_view name);
std::expected<std::optional<std::string>, std::string> optional_text(const Statement& row, int column,
                                                                     std::string_view name);
std::expected<std::optional<std::int64_t>, std::string> optional_integer(const Statement& row, int column,
                                                                         std::string_view name);

}  // namespace ulo::db::columns
