#pragma once
// The history database: file, schema and upgrade.

#include <expected>
#include <filesystem>
#include <string>

#include "ulo/db/sqlite.hpp"

namespace ulo::db {

// Opens or creates the database and brings its schema up to date. The error
// names the failed step ("failed to open sqlite db: ...").
std::expected<Connection, std::string> open_history_db(const std::filesystem::path& path);

}  // namespace ulo::db
