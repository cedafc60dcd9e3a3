// A GTK window with one multi-line text area, the target of the desktop input
// tests: every change of its text is written to the output file (atomically),
// so a test can wait for what was pasted or typed.
//   ulo_test_text_window <output file> <window class>

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

std::string output_path;

void save_text(GtkTextBuffer* buffer, gpointer) {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  g_file_set_contents(output_path.c_str(), text, -1, nullptr);
  g_free(text);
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
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed", G_CALLBACK(save_text), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
