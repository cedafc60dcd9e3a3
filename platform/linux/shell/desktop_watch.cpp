/*
 * Calls a function at each change of the current-desktop property, through a GDK filter on the X
 * root window.
 */
#include "desktop_watch.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace ulo::platform {
namespace {

struct Watch {
  Atom current_desktop;
  std::function<void()> changed;
};

GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
  const auto* event = static_cast<XEvent*>(native);
  const auto* watch = static_cast<Watch*>(data);
  if (event->type == PropertyNotify && event->xproperty.atom == watch->current_desktop) watch->changed();
  // The event goes on to GDK and other filters as if unseen.
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void watch_current_desktop(std::function<void()> changed) {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* root = gdk_get_default_root_window();
  // Lives as long as the process: the filter is never removed.
  auto* watch = new Watch{gdk_x11_get_xatom_by_name_for_display(display, "_NET_CURRENT_DESKTOP"), std::move(changed)};
  // Setting the events replaces the whole mask, so those already selected are kept in it.
  gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, filter, watch);
}

}  // namespace ulo::platform
