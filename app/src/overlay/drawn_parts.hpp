#pragma once
// The parts of its window the overlay page says it draws, as the page sends
// them: [{"x", "y", "width", "height", "radius"}], in the window's pixels.

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

// At most this many parts, each within ±`drawn_part_limit` pixels: the page's
// pill, capsule and badge need a few, and nothing larger than a screen.
inline constexpr std::size_t drawn_parts_limit = 16;
inline constexpr int drawn_part_limit = 16'384;

std::expected<std::vector<platform::DrawnPart>, std::string> drawn_parts_from_json(const nlohmann::json& value);

}  // namespace ulo::app
