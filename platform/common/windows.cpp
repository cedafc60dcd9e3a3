#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

std::vector<WindowDeclaration> application_windows() {
  return {
      {"settings", "settings.html", 960, 680},
      {"onboarding", "onboarding.html", 720, 560},
      {"overlay", "overlay.html", 360, 72},
      {"tray-panel", "tray-panel.html", 360, 480},
  };
}

}  // namespace ulo::platform
