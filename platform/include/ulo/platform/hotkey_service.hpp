#pragma once
// The global hotkey service: reports presses and releases of registered
// shortcuts (lone modifier keys included) while any application has the focus.

#include <expected>
#include <functional>
#include <string>

#include "ulo/shortcut.hpp"

namespace ulo::platform {

// `interrupted` ends the hold of a lone-modifier shortcut when another key
// went down meanwhile (the right Alt used as AltGr to type a character): the
// hold was typing, not a shortcut, and no `released` follows it.
enum class KeyState { pressed, released, interrupted };

class HotkeyService {
 public:
  using Handler = std::function<void(KeyState)>;
  virtual ~HotkeyService() = default;
  // The handler is called on the service's own thread and must not block.
  virtual std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) = 0;
  virtual std::expected<void, std::string> unregister_all() = 0;
};

}  // namespace ulo::platform
