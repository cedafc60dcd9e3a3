#include "software_gl.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <EGL/egl.h>
#include <gtk/gtk.h>

namespace ulo::platform {
namespace {

// An environment variable set while this object lives, unless the user had
// set it: the user's choice wins.
class TemporaryVariable {
 public:
  TemporaryVariable(const char* name, const char* value) : name_(name), applied_(std::getenv(name) == nullptr) {
    if (applied_) setenv(name, value, 1);
  }
  ~TemporaryVariable() {
    if (applied_) unsetenv(name_);
  }
  TemporaryVariable(const TemporaryVariable&) = delete;
  TemporaryVariable& operator=(const TemporaryVariable&) = delete;

  bool applied() const { return applied_; }

 private:
  const char* name_;
  bool applied_;
};

// True when the kernel offers a GPU for rendering (a DRM render node).
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (std::string_view(entry.path().filename().c_str()).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

bool init_gtk_keeping_software_gl_out() {
  if (has_render_node()) return gtk_init_check(nullptr, nullptr);
  {
    // libglvnd reads its list of EGL drivers once, at the first EGL call: an
    // empty list now leaves this process without EGL for good. The variable
    // is gone again before any web process starts, as those need EGL.
    const TemporaryVariable no_egl_driver("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
    if (no_egl_driver.applied()) eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  }
  // Read by GDK while it opens the display; the web processes keep theirs.
  const TemporaryVariable no_gdk_gl("GDK_GL", "disable");
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace ulo::platform
