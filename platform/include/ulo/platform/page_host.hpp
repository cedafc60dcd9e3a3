#pragma once
// The pages' side of a window shell that hosts them itself (web views): the
// messages pages post to the back end, and focus changes of their windows. Replies and events go back through
// WindowShell::run_script.

#include <functional>
#include <string>

namespace ulo::platform {

class PageHost {
 public:
  // `message` is the text a page posted; `label` the window it came from.
  using MessageHandler = std::function<void(const std::string& label, const std::string& message)>;
  using FocusHandler = std::function<void(const std::string& label)>;

  virtual ~PageHost() = default;
  // Called on the main thread; the handler must not block it.
  virtual void on_page_message(MessageHandler handler) = 0;
  // Called on the main thread when a window loses the keyboard focus (the user
  // clicked or switched to another window).
  virtual void on_focus_lost(FocusHandler handler) = 0;
};

}  // namespace ulo::platform
