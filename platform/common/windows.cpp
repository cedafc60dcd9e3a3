/*
 * Returns the fixed window list; HeadlessShell keys its windows by each label and centres them
 * using the given width and height.
 */
#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

std::vector<WindowDeclaration> application_windows() {
  return {
      {"settings", "/index.html", "Aurelo", 1200, 800},
      {"onboarding", "/onboarding.html", "Bienvenue sur Aurelo", 720, 560},
      {"tray-panel", "/tray.html", "Aurelo", 300, 344},
      {"overlay", "/overlay.html", "Aurelo Overlay", 480, 220},
  };
}

}  // namespace ulo::platform
