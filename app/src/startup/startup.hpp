#pragma once
// The process entry of the application: phase A (fatal errors stop the
// process), the set-up hook (errors are logged and skipped), then the window
// shell's event loop until the application quits.

namespace ulo::app {

struct RunOptions {
  bool headless = false;
};

// Returns the process exit code.
int run_app(const RunOptions& options);

}  // namespace ulo::app
