/*
 * Writes JSON as compact text and parses it back, for both the key-sorted and the
 * insertion-ordered type. Parsing goes through one template that also refuses repeated keys, and
 * reports failures as strings, not exceptions.
 */
#include "ulo/json_text.hpp"

#include <optional>
#include <set>
#include <vector>

namespace ulo {

namespace {

template <typename Json>
std::expected<Json, std::string> parse_checked(std::string_view text) {
  // One key set per open object, innermost last, so a key may recur at another level:
  // {"a":{"a":1}} passes, {"a":1,"a":2} does not.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> duplicate;
  auto track_keys = [&](int /*depth*/, typename Json::parse_event_t event, Json& value) {
    using Event = typename Json::parse_event_t;
    if (event == Event::object_start) {
      open_objects.emplace_back();
    } else if (event == Event::object_end) {
      open_objects.pop_back();
    } else if (event == Event::key && !duplicate && !open_objects.empty()) {
      const auto& key = value.template get_ref<const std::string&>();
      if (!open_objects.back().insert(key).second) duplicate = key;
    }
    // Returning false would make the parser discard the value.
    return true;
  };
  Json parsed;
  try {
    parsed = Json::parse(text.begin(), text.end(), track_keys);
  } catch (const typename Json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  // Checked after the parse, so a syntax error is reported ahead of a duplicate.
  if (duplicate) return std::unexpected("duplicate field `" + *duplicate + "`");
  return parsed;
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  // Invalid UTF-8 is replaced with U+FFFD; the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<nlohmann::json, std::string> parse_json(std::string_view text) {
  return parse_checked<nlohmann::json>(text);
}

std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(std::string_view text) {
  return parse_checked<nlohmann::ordered_json>(text);
}

}  // namespace ulo
