#pragma once
// Where the command-mode session will live. Command mode is not built yet:
// the slot is always empty, so the overlay buttons and the preview act on
// dictations only.

namespace ulo::app {

class CommandSessionSlot {
 public:
  bool running() const { return false; }
};

}  // namespace ulo::app
