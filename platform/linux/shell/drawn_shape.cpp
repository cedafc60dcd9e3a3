#include "drawn_shape.hpp"

#include <algorithm>
#include <cmath>

namespace ulo::platform {
namespace {

// How far the rounded corner cuts into row `row` (counted from the nearest
// edge, top or bottom) of a part with corners of `radius`.
int corner_inset(int row, int radius) {
  if (row >= radius) return 0;
  const double from_centre = radius - row - 0.5;
  return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - from_centre * from_centre)));
}

void add_part(cairo_region_t* region, const DrawnPart& part) {
  const Rect& area = part.area;
  if (area.width <= 0 || area.height <= 0) return;
  const int radius = std::clamp(part.radius, 0, std::min(area.width, area.height) / 2);
  if (radius == 0) {
    const cairo_rectangle_int_t whole{area.x, area.y, area.width, area.height};
    cairo_region_union_rectangle(region, &whole);
    return;
  }
  for (int row = 0; row < area.height; ++row) {
    const int inset = corner_inset(std::min(row, area.height - 1 - row), radius);
    const cairo_rectangle_int_t line{area.x + inset, area.y + row, area.width - 2 * inset, 1};
    cairo_region_union_rectangle(region, &line);
  }
}

}  // namespace

cairo_region_t* drawn_region(const std::vector<DrawnPart>& parts) {
  cairo_region_t* region = cairo_region_create();
  for (const auto& part : parts) add_part(region, part);
  return region;
}

namespace {

// GDK hands a window's new shape to the X server at the window's next paint,
// and a shape that only shrinks (the listening pill back to the idle one,
// the whole window back to the pill) paints nothing: without this the old,
// larger shape stayed and its cleared pixels showed black.
void paint_with_new_shape(GtkWidget* window) {
  if (GdkWindow* native = gtk_widget_get_window(window)) gdk_window_invalidate_rect(native, nullptr, FALSE);
}

}  // namespace

void apply_drawn_shape(GtkWidget* window, const std::vector<DrawnPart>& parts) {
  if (gdk_screen_is_composited(gtk_widget_get_screen(window))) {
    gtk_widget_shape_combine_region(window, nullptr);
    paint_with_new_shape(window);
    return;
  }
  cairo_region_t* region = drawn_region(parts);
  gtk_widget_shape_combine_region(window, region);
  cairo_region_destroy(region);
  paint_with_new_shape(window);
}

}  // namespace ulo::platform
