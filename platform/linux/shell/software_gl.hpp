#pragma once
// Opening the display without GL in the app's own process where the only GL
// is Mesa's software rasteriser.

namespace ulo::platform {

// gtk_init_check; on a machine without a render node, GDK skips its GL probe
// and WebKit's UI side finds no EGL. The pages are drawn in the web process
// (which opens GL for itself) and shown through shared memory with cairo, so
// the app needs no GL there, and opening it would map Mesa's driver and LLVM
// (about 20 MiB, 8 MiB of it relocated data private to the process).
bool init_gtk_keeping_software_gl_out();

}  // namespace ulo::platform
