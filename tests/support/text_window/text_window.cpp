// A GTK window with one multi-line text area, the target of the desktop input
// tests: every change of its text is written to the output file (atomically),
// so a test can wait for what was pasted or typed.
//   ulo_test_text_window <output file> <window class>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string output_path;
guint pending_save = 0;

// Written on the next idle moment, so that a burst of typed keys costs one
// write; replaced by a rename, so a reader never sees half a text.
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
  return G_SOURCE_REMOVE;
}

void schedule_save(GtkTextBuffer* buffer, gpointer) {
  if (pending_save == 0) pending_save = g_idle_add(save_text, buffer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output file> <window class>\n", argv[0]);
    return 2;
  }
  output_path = argv[1];
  g_set_prgname(argv[2]);
  gdk_set_program_class(argv[2]);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 300);
  GtkWidget* view = gtk_text_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed", G_CALLBACK(schedule_save), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
