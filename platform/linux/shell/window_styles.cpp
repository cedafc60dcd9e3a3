#include "window_styles.hpp"

namespace ulo::platform {

WindowStyle window_style(std::string_view label) {
  if (label == "settings") return {.centred = true, .min_width = 960, .min_height = 640};
  if (label == "onboarding") return {.centred = true, .resizable = false};
  if (label == "tray-panel") {
    return {.resizable = false, .decorated = false, .transparent = true, .keep_above = true, .skip_taskbar = true};
  }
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
