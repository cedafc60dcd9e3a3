/*
 * Drags a window by polling the pointer from a GLib timeout instead of handling motion events. The
 * starting call records the grab offset and marks the window; each tick moves it, and the
 * timeout's destroy notify clears the mark and frees the state.
 */
#include "pointer_drag.hpp"

namespace ulo::platform {
namespace {

// About one frame: smooth to the eye, idle as soon as the button is up.
constexpr guint follow_interval_ms = 16;
constexpr const char* dragging_key = "ulo-pointer-drag";

struct PointerState {
  int x = 0;
  int y = 0;
  bool pressed = false;
};

PointerState pointer_state() {
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  // No pointer device reads as a released button, so a drag ends or never starts.
  if (pointer == nullptr) return {};
  PointerState state;
  GdkModifierType mask{};
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, &state.x, &state.y, &mask);
  state.pressed = (mask & GDK_BUTTON1_MASK) != 0;
  return state;
}

struct Drag {
  GtkWidget* window;
  int offset_x;
  int offset_y;
};

gboolean follow(gpointer data) {
  const auto* drag = static_cast<Drag*>(data);
  const PointerState pointer = pointer_state();
  if (!pointer.pressed || !gtk_widget_get_visible(drag->window)) return G_SOURCE_REMOVE;
  gtk_window_move(GTK_WINDOW(drag->window), pointer.x - drag->offset_x, pointer.y - drag->offset_y);
  return G_SOURCE_CONTINUE;
}

void finish(gpointer data) {
  auto* drag = static_cast<Drag*>(data);
  // Cleared before the unref, which may drop the last reference to the window.
  g_object_set_data(G_OBJECT(drag->window), dragging_key, nullptr);
  g_object_unref(drag->window);
  delete drag;
}

}  // namespace

void follow_pointer_until_release(GtkWidget* window) {
  if (g_object_get_data(G_OBJECT(window), dragging_key) != nullptr) return;
  const PointerState pointer = pointer_state();
  if (!pointer.pressed) return;
  int x = 0;
  int y = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  g_object_set_data(G_OBJECT(window), dragging_key, GINT_TO_POINTER(1));
  // Pointer 500,300 and window 450,280 give offset 50,20; a pointer at 510,300 then puts the
  // window at 460,280. The reference keeps the window valid between ticks.
  auto* drag = new Drag{GTK_WIDGET(g_object_ref(window)), pointer.x - x, pointer.y - y};
  g_timeout_add_full(G_PRIORITY_DEFAULT, follow_interval_ms, follow, drag, finish);
}

}  // namespace ulo::platform
