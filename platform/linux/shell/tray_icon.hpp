#pragma once
// The tray icon, drawn here: a zig-zag sound-wave line on a transparent
// background, black for light panels and white for dark ones.

#include <expected>
#include <string>

namespace ulo::platform {

enum class TrayIconVariant { for_light_panel, for_dark_panel };

// A square RGBA PNG of `size` pixels.
std::expected<std::string, std::string> draw_tray_icon(TrayIconVariant variant, int size);

}  // namespace ulo::platform
