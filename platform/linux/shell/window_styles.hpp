#pragma once
// How each of the application's windows looks and behaves on the desktop.

#include <string_view>

namespace ulo::platform {

struct WindowStyle {
  bool centred = false;
  bool resizable = true;
  int min_width = 0;  // 0: no minimum beyond the page's own
  int min_height = 0;
  bool decorated = true;
  bool transparent = false;  // RGBA visual, page drawn on a clear background
  bool floating = false;     // keep-above, every desktop, no taskbar, never focused on show
  bool keep_above = false;
  bool skip_taskbar = false;
  bool shaped_by_page = false;  // shows only what its page says it draws where nothing blends it
  bool releases_page = false;   // its page is dropped once it has been closed a while, built anew on show
};

WindowStyle window_style(std::string_view label);

}  // namespace ulo::platform
