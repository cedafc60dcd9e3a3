#pragma once
// The window that has the keyboard focus and what it belongs to, from the
// window manager's EWMH properties (the input focus when none runs).

#include <X11/Xlib.h>

#include <optional>
#include <sys/types.h>

#include "application_ids.hpp"
#include "x_connection.hpp"

namespace ulo::platform::x11 {

std::optional<Window> active_window(Connection& connection);
std::optional<WindowClass> window_class(Connection& connection, Window window);
std::optional<pid_t> window_pid(Connection& connection, Window window);

// Asks the window manager to activate `window`; an error when it is gone.
std::expected<void, std::string> request_activation(Connection& connection, Window window);

}  // namespace ulo::platform::x11
