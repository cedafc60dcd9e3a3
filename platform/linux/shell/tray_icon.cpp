/*
 * Draws the icon with cairo into an in-memory image and returns it as PNG bytes, or cairo's error
 * text. Cairo's drawing calls return no errors: a surface that could not be made, as for a
 * negative size, turns the later calls into no-ops and shows in the status of the PNG write.
 */
#include "tray_icon.hpp"

#include <array>

#include <cairo.h>

namespace ulo::platform {
namespace {

// Cairo hands over the PNG in pieces, so each one is added to the end of the string behind `out`.
cairo_status_t append(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::expected<std::string, std::string> draw_tray_icon(TrayIconVariant variant, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // At size 22 the unit is 0.5: the point (22, 36) lands on pixel (11, 18) and the 3.2 line
  // becomes 1.6 pixels wide.
  const double unit = size / 44.0;
  // The wave's peaks, in a 44-unit square: short at the ends, tall in the middle.
  constexpr std::array<std::array<double, 2>, 9> points{{
      {4, 22}, {9, 16}, {13, 28}, {18, 8}, {22, 36}, {26, 10}, {31, 30}, {35, 17}, {40, 22}}};
  cairo_scale(cr, unit, unit);
  const double shade = variant == TrayIconVariant::for_light_panel ? 0.0 : 1.0;
  cairo_set_source_rgba(cr, shade, shade, shade, 1.0);
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, points[0][0], points[0][1]);
  for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
  cairo_stroke(cr);
  cairo_destroy(cr);
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string(cairo_status_to_string(status)));
  return png;
}

}  // namespace ulo::platform
