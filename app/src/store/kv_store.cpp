#include "store/kv_store.hpp"

#include <system_error>

#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {

std::optional<nlohmann::ordered_json> KvStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = contents_.find(key);
  if (found == contents_.end()) return std::nullopt;
  return *found;
}

void KvStore::set(const std::string& key, nlohmann::ordered_json value) {
  std::lock_guard lock(mutex_);
  contents_[key] = std::move(value);
}

std::expected<void, std::string> KvStore::save() const {
  // The lock also serialises writers of the file itself.
  std::lock_guard lock(mutex_);
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (error) return std::unexpected(path_.parent_path().string() + ": " + error.message());
  return write_file_atomically(path_, contents_.dump(2) + "\n", 0600);
}

std::expected<std::shared_ptr<KvStore>, std::string> KvStoreService::open(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (const auto found = stores_.find(name); found != stores_.end()) return found->second;
  const auto path = directory_ / name;
  auto contents = nlohmann::ordered_json::object();
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    auto text = read_file(path);
    if (!text) return std::unexpected(text.error());
    auto parsed = parse_ordered_json(*text);
    if (!parsed) return std::unexpected(path.string() + ": " + parsed.error());
    if (!parsed->is_object()) return std::unexpected(path.string() + ": the store is not a JSON object");
    contents = std::move(*parsed);
  } else if (error) {
    return std::unexpected(path.string() + ": " + error.message());
  }
  auto store = std::make_shared<KvStore>(path, std::move(contents));
  stores_.emplace(name, store);
  return store;
}

}  // namespace ulo::app
