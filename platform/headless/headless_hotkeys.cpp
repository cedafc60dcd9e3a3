/*
 * Keeps a mutex-guarded list of registered shortcuts and drops their handlers, so no key press is
 * reported. Duplicates stay in the list until unregister_all empties it.
 */
#include "ulo/platform/headless/headless_hotkeys.hpp"

namespace ulo::platform {

std::expected<void, std::string> HeadlessHotkeys::register_shortcut(const Shortcut& shortcut, Handler) {
  std::lock_guard lock(mutex_);
  registered_.push_back(shortcut);
  return {};
}

std::expected<void, std::string> HeadlessHotkeys::unregister_all() {
  std::lock_guard lock(mutex_);
  registered_.clear();
  return {};
}

std::vector<Shortcut> HeadlessHotkeys::registered() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

}  // namespace ulo::platform
