/*
 * Checks the list of drawn parts sent by a page and converts it to the platform's type.
 * drawn_parts_from_json limits the number of parts and passes each to part_from_json, which reads
 * its numbers through bounded_integer. The first bad part rejects the whole list, so the caller
 * never receives a partial one.
 */
#include "overlay/drawn_parts.hpp"

#include <optional>

#include <fmt/format.h>

namespace ulo::app {
namespace {

std::optional<int> bounded_integer(const nlohmann::json& part, const char* key, int minimum) {
  const auto found = part.find(key);
  if (found == part.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<std::int64_t>();
  if (value < minimum || value > drawn_part_limit) return std::nullopt;
  return static_cast<int>(value);
}

std::expected<platform::DrawnPart, std::string> part_from_json(const nlohmann::json& part) {
  if (!part.is_object()) return std::unexpected(std::string("each part must be an object"));
  // Positions may be negative, but sizes and the radius start at zero.
  const auto x = bounded_integer(part, "x", -drawn_part_limit);
  const auto y = bounded_integer(part, "y", -drawn_part_limit);
  const auto width = bounded_integer(part, "width", 0);
  const auto height = bounded_integer(part, "height", 0);
  // An absent radius means square corners. One that is present but invalid, null included, rejects
  // the part instead of falling back to 0.
  const auto radius = part.contains("radius") ? bounded_integer(part, "radius", 0) : std::optional<int>(0);
  if (!x || !y || !width || !height || !radius) {
    return std::unexpected(fmt::format("a part needs whole-pixel x, y, width, height and radius within {}",
                                       drawn_part_limit));
  }
  return platform::DrawnPart{{*x, *y, *width, *height}, *radius};
}

}  // namespace

std::expected<std::vector<platform::DrawnPart>, std::string> drawn_parts_from_json(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(std::string("expected an array of parts"));
  // The size is checked before any part is converted; a list exactly at the limit is accepted.
  if (value.size() > drawn_parts_limit) {
    return std::unexpected(fmt::format("at most {} parts", drawn_parts_limit));
  }
  std::vector<platform::DrawnPart> parts;
  for (const auto& each : value) {
    auto part = part_from_json(each);
    if (!part) return std::unexpected(part.error());
    parts.push_back(*part);
  }
  return parts;
}

}  // namespace ulo::app
