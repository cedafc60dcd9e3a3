#pragma once
// The desktop's tray (status area) icon with its menu.

#include <expected>
#include <functional>
#include <string>

namespace ulo::platform {

struct TrayActions {
  std::function<void()> open;        // "Ouvrir Aurelo"
  std::function<void()> show_panel;  // the today panel, for hosts that give no icon click
  std::function<void()> quit;        // "Quitter Aurelo"
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Builds the icon and its menu; the actions run on the main thread.
  virtual std::expected<void, std::string> create(TrayActions actions) = 0;
  // Shows or hides the icon (the user's "show in the menu bar" choice), before
  // or after create(); main thread.
  virtual void set_visible(bool visible) = 0;
};

}  // namespace ulo::platform
