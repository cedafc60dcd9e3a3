/*
 * Hands closures to the GTK loop as heap copies, each run once at most and then freed.
 */
#include "main_thread.hpp"

#include <glib.h>

namespace ulo::platform {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void MainThread::post(std::function<void()> work) const {
  // Default priority runs ahead of ordinary idle sources and GTK's redraws.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), destroy);
}

}  // namespace ulo::platform
