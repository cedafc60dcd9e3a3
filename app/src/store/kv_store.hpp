#pragma once
// The key-value store service: JSON object files in the data directory, one
// in-memory copy per file name for the whole process. Every open of a name
// works on the same copy; saving replaces the file atomically.

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ulo/error.hpp"

namespace ulo::app {

class KvStore {
 public:
  explicit KvStore(std::filesystem::path path, nlohmann::ordered_json contents)
      : path_(std::move(path)), contents_(std::move(contents)) {}

  // A member that held a repeated key reads as null (malformed) until the
  // next successful put() replaces it.
  std::optional<nlohmann::ordered_json> get(const std::string& key) const;
  // Sets one member and writes the whole file (temp file, fsync, rename).
  // The in-memory copy changes only when the file was written, so a failed
  // save is never written later by someone else's save. Errors: the json
  // kind when the contents cannot be encoded (text that is not UTF-8), the
  // io kind when the file cannot be written.
  Result<void> put(const std::string& key, nlohmann::ordered_json value);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json contents_;
};

class KvStoreService {
 public:
  explicit KvStoreService(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // Loads the file on first open (a missing file is an empty store). A file
  // that cannot be read or is not a JSON object is an error, and is retried at
  // the next open rather than replaced by an empty copy. A repeated key inside
  // one member spoils that member only (see get()).
  std::expected<std::shared_ptr<KvStore>, std::string> open(const std::string& name);

 private:
  std::filesystem::path directory_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<KvStore>> stores_;
};

}  // namespace ulo::app
