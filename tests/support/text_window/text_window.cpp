// A GTK window with one multi-line text area, the target of the desktop input
// tests: every change of its text is written to the output file (atomically),
// so a test can wait for what was pasted or typed. With a snapshot file the
// window also draws itself into that PNG after each change: on a compositor
// that lets no client read another's window, it is the test's screenshot.
//   ulo_test_text_window <output file> <window class> [snapshot.png]

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string output_path;
std::string snapshot_path;
GtkWidget* window = nullptr;
guint pending_save = 0;

// Drawn like a frame, written beside and renamed like the text.
void save_snapshot() {
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cairo = cairo_create(surface);
  gtk_widget_draw(window, cairo);
  cairo_destroy(cairo);
  const std::string partial = snapshot_path + ".part";
  if (cairo_surface_write_to_png(surface, partial.c_str()) == CAIRO_STATUS_SUCCESS) {
    std::rename(partial.c_str(), snapshot_path.c_str());
  }
  cairo_surface_destroy(surface);
}

// Written on the next idle moment, so that a burst of typed keys costs one
// write; replaced by a rename, so a reader never sees half a text. Ahead of
// the text view's own layout work: after a large paste that work runs for
// seconds on a busy machine, and a save behind it kept the text from the
// test that long.
gboolean save_text(gpointer buffer) {
  pending_save = 0;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer), &start, &end);
  gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(buffer), &start, &end, TRUE);
  const std::string partial = output_path + ".part";
  if (std::FILE* file = std::fopen(partial.c_str(), "wb")) {
    std::fwrite(text, 1, std::strlen(text), file);
    std::fclose(file);
    std::rename(partial.c_str(), output_path.c_str());
  }
  g_free(text);
  if (!snapshot_path.empty()) save_snapshot();
  return G_SOURCE_REMOVE;
}

void schedule_save(GtkTextBuffer* buffer, gpointer) {
  if (pending_save == 0) pending_save = g_idle_add_full(G_PRIORITY_HIGH_IDLE, save_text, buffer, nullptr);
}

gboolean save_when_shown(GtkWidget*, GdkEvent*, gpointer buffer) {
  schedule_save(GTK_TEXT_BUFFER(buffer), nullptr);
  return FALSE;
}

// "<output file>.focused" once the window first has the keyboard focus: a
// compositor that focuses new windows may do so a moment after it maps them.
gboolean mark_focused(GtkWidget* widget, GdkEvent*, gpointer) {
  if (FILE* marker = std::fopen((output_path + ".focused").c_str(), "w")) std::fclose(marker);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(mark_focused), nullptr);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <output file> <window class> [snapshot.png]\n", argv[0]);
    return 2;
  }
  output_path = argv[1];
  if (argc == 4) snapshot_path = argv[3];
  g_set_prgname(argv[2]);
  gdk_set_program_class(argv[2]);
  gtk_init(&argc, &argv);
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 300);
  GtkWidget* view = gtk_text_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed", G_CALLBACK(schedule_save), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The first snapshot (and the empty text) tell the test the window is shown.
  if (!snapshot_path.empty()) {
    g_signal_connect(window, "map-event", G_CALLBACK(save_when_shown), gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)));
  }
  g_signal_connect(window, "focus-in-event", G_CALLBACK(mark_focused), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
