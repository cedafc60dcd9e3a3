#pragma once
// Reading JSON text. Objects that name a key twice are refused (the records
// we read are fixed structs, and a repeated key is always a mistake upstream).

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ulo {

// Parses `text`; errors are "duplicate field `key`" or the parser's own message.
std::expected<nlohmann::json, std::string> parse_json(std::string_view text);
// The same, keeping the members of every object in document order.
std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(std::string_view text);

// Compact JSON text that never throws: text that is not valid UTF-8 (a device
// name, a path, a peer's bytes) has its bad sequences replaced by U+FFFD.
std::string json_text(const nlohmann::json& value);
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace ulo
