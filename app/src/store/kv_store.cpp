/*
 * Keeps JSON objects in memory, each backed by a file in one directory. Opening a name reads and
 * checks its file once, then later callers share the same store. Reads are answered from memory,
 * while a write goes to the file before memory changes. The service's mutex guards the map of
 * stores; each store's own mutex guards its contents.
 */
#include "store/kv_store.hpp"

#include <set>
#include <system_error>
#include <vector>

#include "ulo/atomic_file.hpp"

namespace ulo::app {
namespace {

using Json = nlohmann::ordered_json;

// Parses the store file. A repeated key at the top is an error; one deeper
// down turns the member that holds it into null, so one bad record does not
// lock every other member out.
std::expected<Json, std::string> parse_store(std::string_view text) {
  // One set of seen keys per object still open, innermost last. Arrays add no set, so with an
  // object at the root, size 1 means a top-level key.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> member;  // the top-level member being read
  std::set<std::string> spoiled;
  std::optional<std::string> top_duplicate;
  auto track_keys = [&](int, Json::parse_event_t event, Json& value) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == Json::parse_event_t::key && !open_objects.empty()) {
      const auto& key = value.get_ref<const std::string&>();
      const bool repeated = !open_objects.back().insert(key).second;
      if (open_objects.size() == 1) {
        member = key;
        if (repeated) top_duplicate = key;
      } else if (repeated && member) {
        // In {"a": {"x": 1, "x": 2}, "b": 3} the second x arrives with two objects open and member
        // "a", so "a" is spoiled and "b" is kept.
        spoiled.insert(*member);
      }
    }
    // True keeps the value: the callback only watches keys, because the parser itself accepts
    // repeated ones silently.
    return true;
  };
  Json parsed;
  try {
    parsed = Json::parse(text.begin(), text.end(), track_keys);
  } catch (const Json::exception&) {
    return std::unexpected(std::string("not valid JSON"));
  }
  if (top_duplicate) return std::unexpected("duplicate field `" + *top_duplicate + "`");
  if (!parsed.is_object()) return std::unexpected(std::string("the store is not a JSON object"));
  for (const auto& key : spoiled) parsed[key] = nullptr;
  return parsed;
}

Result<std::string> encode(const Json& contents) {
  try {
    return contents.dump(2) + "\n";
  } catch (const Json::exception&) {
    return fail(ErrorKind::json, "a value is not valid UTF-8");
  }
}

}  // namespace

std::optional<nlohmann::ordered_json> KvStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = contents_.find(key);
  if (found == contents_.end()) return std::nullopt;
  return *found;
}

Result<void> KvStore::put(const std::string& key, nlohmann::ordered_json value) {
  // The lock also serialises writers of the file itself.
  std::lock_guard lock(mutex_);
  // Every put copies and rewrites the whole store, so its cost grows with all members, not just
  // the changed one.
  auto updated = contents_;
  updated[key] = std::move(value);
  const auto text = encode(updated);
  if (!text) return std::unexpected(text.error());
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (error) return fail(ErrorKind::io, path_.parent_path().string() + ": " + error.message());
  if (auto written = write_file_atomically(path_, *text, 0600); !written) return fail(ErrorKind::io, written.error());
  contents_ = std::move(updated);
  return {};
}

std::expected<std::shared_ptr<KvStore>, std::string> KvStoreService::open(const std::string& name) {
  // Held while the file is read too, so two threads opening a new name cannot create two stores
  // for one file.
  std::lock_guard lock(mutex_);
  if (const auto found = stores_.find(name); found != stores_.end()) return found->second;
  const auto path = directory_ / name;
  auto contents = nlohmann::ordered_json::object();
  std::error_code error;
  // A missing file gives false without an error. A check that fails also gives false but sets the
  // error, and must not pass for an empty store.
  if (std::filesystem::exists(path, error)) {
    auto text = read_file(path);
    if (!text) return std::unexpected(text.error());
    auto parsed = parse_store(*text);
    if (!parsed) return std::unexpected(path.string() + ": " + parsed.error());
    contents = std::move(*parsed);
  } else if (error) {
    return std::unexpected(path.string() + ": " + error.message());
  }
  auto store = std::make_shared<KvStore>(path, std::move(contents));
  stores_.emplace(name, store);
  return store;
}

}  // namespace ulo::app
