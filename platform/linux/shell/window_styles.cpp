/*
 * Maps a window's label to its fixed style. Each branch names only what differs from WindowStyle's
 * defaults, and an unknown label gets those defaults: a decorated, resizable window.
 */
#include "window_styles.hpp"

namespace ulo::platform {

// The match is exact and case-sensitive. Designated initializers must follow the order in which
// WindowStyle declares its fields.
WindowStyle window_style(std::string_view label) {
  if (label == "settings") return {.centred = true, .min_width = 960, .min_height = 640, .releases_page = true};
  if (label == "onboarding") return {.centred = true, .resizable = false, .releases_page = true};
  if (label == "tray-panel") {
    return {.resizable = false,
            .decorated = false,
            .transparent = true,
            .keep_above = true,
            .skip_taskbar = true,
            .releases_page = true};
  }
  // The overlay keeps its page: it must show the moment a dictation starts.
  if (label == "overlay") {
    return {.resizable = false,
            .decorated = false,
            .transparent = true,
            .floating = true,
            .keep_above = true,
            .skip_taskbar = true,
            .shaped_by_page = true};
  }
  return {};
}

}  // namespace ulo::platform
