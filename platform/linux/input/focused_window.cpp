/*
 * Finds the active window, reads its class and process id, and asks for a window to become active
 * again. active_window and request_activation both branch on whether a window manager announces
 * itself on the root window: with one, they go through its root property and messages; without
 * one, they read or set the X input focus directly.
 */
#include "focused_window.hpp"

#include <X11/Xutil.h>

namespace ulo::platform::x11 {
namespace {

bool has_window_manager(Connection& connection) {
  // An absent property and one holding None count alike as no window manager.
  return connection.window_property(connection.root(), "_NET_SUPPORTING_WM_CHECK").value_or(None) != None;
}

// The top-level window holding the input focus (no window manager to ask).
std::optional<Window> input_focus_top_level(Connection& connection) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(connection.display(), &focus, &revert);
  while (focus != None && focus != PointerRoot && focus != connection.root()) {
    // Focus often sits on an inner child window, so the walk climbs towards the root and stops at
    // the first window that has a class.
    if (window_class(connection, focus)) return focus;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection.display(), focus, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    focus = parent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Window> active_window(Connection& connection) {
  if (!has_window_manager(connection)) return input_focus_top_level(connection);
  const auto active = connection.window_property(connection.root(), "_NET_ACTIVE_WINDOW");
  // None here means that no window is active, which callers get as nullopt rather than as a window
  // id.
  if (!active || *active == None) return std::nullopt;
  return active;
}

std::optional<WindowClass> window_class(Connection& connection, Window window) {
  XClassHint hint{};
  clear_errors(connection.display());
  if (!XGetClassHint(connection.display(), window, &hint)) return std::nullopt;
  WindowClass result{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  if (result.name.empty() && result.instance.empty()) return std::nullopt;
  return result;
}

std::optional<pid_t> window_pid(Connection& connection, Window window) {
  const auto pid = connection.cardinal_property(window, "_NET_WM_PID");
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

std::expected<void, std::string> request_activation(Connection& connection, Window window) {
  Display* display = connection.display();
  XWindowAttributes attributes;
  (void)connection.sync_errors();
  // The errors pending from earlier requests were dropped just above, so one found here concerns
  // this window.
  if (!XGetWindowAttributes(display, window, &attributes) || connection.sync_errors()) {
    return std::unexpected(std::string("the window to return to is gone"));
  }
  if (!has_window_manager(connection)) {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
  } else {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = connection.atom("_NET_ACTIVE_WINDOW");
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // a request on the user's behalf (as a pager makes)
    message.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks because that is where a window manager listens
    // for such requests.
    XSendEvent(display, connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  }
  // The requests above are only queued and their errors arrive later, so success can't be reported
  // before this sync. It means that the server took the request, not that the window is already
  // active.
  if (const auto error = connection.sync_errors()) {
    return std::unexpected("the activation request failed: " + error_text(display, *error));
  }
  return {};
}

}  // namespace ulo::platform::x11
