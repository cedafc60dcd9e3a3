#pragma once
// The X shape of a window that shows only the parts its page draws: where
// the screen is not composited, a transparent window's clear pixels would
// show black, so the window is cut down to those parts.

#include <vector>

#include <gtk/gtk.h>

#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

// The parts as one region, rounded corners as steps of one pixel row.
cairo_region_t* drawn_region(const std::vector<DrawnPart>& parts);

// Cuts the window down to `parts` where its screen is not composited, and
// gives it back whole where it is. Main thread only.
void apply_drawn_shape(GtkWidget* window, const std::vector<DrawnPart>& parts);

}  // namespace ulo::platform
